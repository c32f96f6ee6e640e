#pragma once

// Every key of the settings file, once: where it is stored, its range and unit, how a value
// outside the range is treated and when the key is written. Reading and writing the file, the
// settings dialog's checks and captions, the range tests and the settings reference are all
// made from this table. A default is the field's initial value in Settings.h.

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "settings/Settings.h"

// What a value from the file does when it lies outside the setting's range.
enum class OutOfRange {
    kIgnored,  // the field keeps the value it had: its default, on a fresh read
    kDefault,  // the field takes its default
    kClamped,  // the field takes the nearer bound; a value that is no number takes the minimum
};

enum class WrittenWhen {
    kAlways,
    // Only when the value differs from its default: files of users who never changed it stay
    // as they were.
    kAwayFromDefault,
    // All keys of the power budget once any of them differs from its default, so that they can
    // be found and edited together.
    kWithPowerBudget,
};

struct SettingRange {
    double minimum;
    double maximum;
};

// A window size's upper bound follows the primary screen: its width or height plus `margin`.
// Without a known screen the size has no upper bound.
struct ScreenBound {
    enum Axis { kNone, kWidth, kHeight };
    Axis axis = kNone;
    int margin = 0;
};

// The field a key is read into and written from.
template <typename T>
using FieldOf = T& (*)(Settings&);
// A style bit of a font, a flag of its own in the file; a missing flag clears the bit.
struct FontStyleFlag {
    FieldOf<FontConf> font;
    FontConf::Style bit;
};
// The strip's colour list, as long as the LED count after a read.
struct ColourList {
    FieldOf<Settings::WS2812> strip;
};
using SettingField = std::variant<FieldOf<bool>, FieldOf<int>, FieldOf<unsigned>, FieldOf<float>,
                                  FieldOf<std::string>, FontStyleFlag, ColourList>;

struct SettingSpec {
    std::string_view key = {};  // the path in the file, "ws2812.supplyMilliamps"
    SettingField field = {};
    std::optional<SettingRange> range = {};  // none: any value of the field's type
    std::string_view unit = {};
    WrittenWhen written = WrittenWhen::kAlways;
    OutOfRange outOfRange = OutOfRange::kIgnored;
    ScreenBound screenBound = {};
    // Read and written so that files that hold it keep it, but nothing uses it.
    bool unused = false;
    std::string_view meaning = {};

    // The object the key sits in ("ws2812", "logging.consoleFont") and its name there.
    constexpr std::string_view Group() const { return key.substr(0, key.rfind('.')); }
    constexpr std::string_view Name() const { return key.substr(key.rfind('.') + 1); }
    // The bounds of a whole-number range.
    constexpr int Minimum() const { return static_cast<int>(range->minimum); }
    constexpr int Maximum() const { return static_cast<int>(range->maximum); }
};

// Ranges that several keys share.
namespace SharedRange {
inline constexpr SettingRange kGain{0.1, 5.0};
inline constexpr SettingRange kMaxBrightness{2, 255};
inline constexpr SettingRange kUpdateIntervalMs{15, 100};
inline constexpr SettingRange kMeterFloorDb{-80, -10};
inline constexpr SettingRange kSmoothingPct{0, 95};
inline constexpr SettingRange kFrequencyHz{20, 20000};
}  // namespace SharedRange

inline constexpr SettingSpec kSettingsTable[] = {
    // The main window.
    {.key = "frmMain.positionX",
     .field = [](Settings& s) -> int& { return s.frmMain.positionX; },
     .unit = "px",
     .meaning = "Left edge of the main window"},
    {.key = "frmMain.positionY",
     .field = [](Settings& s) -> int& { return s.frmMain.positionY; },
     .unit = "px",
     .meaning = "Top edge of the main window"},
    {.key = "frmMain.width",
     .field = [](Settings& s) -> int& { return s.frmMain.width; },
     .range = SettingRange{250, std::numeric_limits<int>::max()},
     .unit = "px",
     .screenBound = {ScreenBound::kWidth, 20},
     .meaning = "Width of the main window"},
    {.key = "frmMain.height",
     .field = [](Settings& s) -> int& { return s.frmMain.height; },
     .range = SettingRange{200, std::numeric_limits<int>::max()},
     .unit = "px",
     .screenBound = {ScreenBound::kHeight, -32 + 20},
     .meaning = "Height of the main window"},
    {.key = "frmMain.maximized",
     .field = [](Settings& s) -> bool& { return s.frmMain.maximized; },
     .meaning = "The main window starts maximized"},
    {.key = "frmMain.alwaysOnTop",
     .field = [](Settings& s) -> bool& { return s.frmMain.alwaysOnTop; },
     .meaning = "The main window stays above other windows"},
    {.key = "frmMain.activeTabIndex",
     .field = [](Settings& s) -> int& { return s.frmMain.activeTabIndex; },
     .meaning = "The page shown at start, counted from 0"},
    {.key = "frmMain.startMinimizedToTray",
     .field = [](Settings& s) -> bool& { return s.frmMain.startMinimizedToTray; },
     .meaning = "Start with only the tray icon showing"},
    {.key = "frmMain.autostart",
     .field = [](Settings& s) -> bool& { return s.frmMain.autostart; },
     .meaning = "Start the program at login"},

    // Logging.
    {.key = "logging.logToFile",
     .field = [](Settings& s) -> bool& { return s.logging.logToFile; },
     .meaning = "Write the log to a file as well"},
    {.key = "logging.flush",
     .field = [](Settings& s) -> bool& { return s.logging.flush; },
     .meaning = "Flush the log file after each line"},
    {.key = "logging.maxFileSize",
     .field = [](Settings& s) -> int& { return s.logging.maxFileSize; },
     .range = SettingRange{0, 1048576000},
     .unit = "bytes",
     .meaning = "Size at which the log file is rotated; 0 = no limit"},
    {.key = "logging.timestamps",
     .field = [](Settings& s) -> bool& { return s.logging.timestamps; },
     .meaning = "Start each log line with the time"},
    {.key = "logging.logRotate",
     .field = [](Settings& s) -> unsigned& { return s.logging.logRotate; },
     .range = SettingRange{0, 5},
     .unit = "files",
     .meaning = "Old log files kept"},
    {.key = "logging.maxUiLogLines",
     .field = [](Settings& s) -> unsigned& { return s.logging.maxUiLogLines; },
     .range = SettingRange{100, 10000},
     .unit = "lines",
     .meaning = "Lines the log window keeps"},
    {.key = "logging.consoleFont.name",
     .field = [](Settings& s) -> std::string& { return s.logging.consoleFont.name; },
     .meaning = "Font family of the log window"},
    {.key = "logging.consoleFont.size",
     .field = [](Settings& s) -> int& { return s.logging.consoleFont.size; },
     .range = SettingRange{4, 72},
     .unit = "pt",
     .meaning = "Font size of the log window"},
    {.key = "logging.consoleFont.bold",
     .field = FontStyleFlag{[](Settings& s) -> FontConf& { return s.logging.consoleFont; },
                            FontConf::kBold},
     .meaning = "Bold log window font"},
    {.key = "logging.consoleFont.italic",
     .field = FontStyleFlag{[](Settings& s) -> FontConf& { return s.logging.consoleFont; },
                            FontConf::kItalic},
     .meaning = "Italic log window font"},
    {.key = "logging.consoleFont.underline",
     .field = FontStyleFlag{[](Settings& s) -> FontConf& { return s.logging.consoleFont; },
                            FontConf::kUnderline},
     .meaning = "Underlined log window font"},
    {.key = "logging.windowWidth",
     .field = [](Settings& s) -> unsigned& { return s.logging.windowWidth; },
     .unit = "px",
     .meaning = "Width of the log window"},
    {.key = "logging.windowHeight",
     .field = [](Settings& s) -> unsigned& { return s.logging.windowHeight; },
     .unit = "px",
     .meaning = "Height of the log window"},
    {.key = "logging.showWindowAtStartup",
     .field = [](Settings& s) -> bool& { return s.logging.showWindowAtStartup; },
     .meaning = "Open the log window at start"},

    // The serial port.
    {.key = "serialPort.name",
     .field = [](Settings& s) -> std::string& { return s.serialPort.name; },
     .meaning = "The adapter: a device under /dev or an absolute path on Linux, a COM port on "
                "Windows"},
    {.key = "serialPort.baud",
     .field = [](Settings& s) -> int& { return s.serialPort.baud; },
     .unit = "bit/s",
     .meaning = "Line rate; sets the timing of the WS2812 bits"},
    {.key = "serialPort.parity",
     .field = [](Settings& s) -> std::string& { return s.serialPort.parity; },
     .unused = true,
     .meaning = "Parity of the serial frame"},
    {.key = "serialPort.data_bit",
     .field = [](Settings& s) -> int& { return s.serialPort.data_bit; },
     .unused = true,
     .meaning = "Data bits of the serial frame"},
    {.key = "serialPort.stop_bit",
     .field = [](Settings& s) -> int& { return s.serialPort.stop_bit; },
     .unused = true,
     .meaning = "Stop bits of the serial frame"},
    {.key = "serialPort.openAtStartup",
     .field = [](Settings& s) -> bool& { return s.serialPort.openAtStartup; },
     .meaning = "Open the port at start"},
    {.key = "serialPort.autoReinit",
     .field = [](Settings& s) -> bool& { return s.serialPort.autoReinit; },
     .meaning = "Reopen the port when it is lost"},

    // The strip. The LED count comes before the colour list, which follows it.
    {.key = "ws2812.ledCount",
     .field = [](Settings& s) -> unsigned& { return s.ws2812.ledCount; },
     .range = SettingRange{0, 1024},
     .unit = "LEDs",
     .outOfRange = OutOfRange::kDefault,
     .meaning = "LEDs on the strip"},
    {.key = "ws2812.manualControl",
     .field = ColourList{[](Settings& s) -> Settings::WS2812& { return s.ws2812; }},
     .meaning = "The manual page's colour of each LED, as {r, g, b} with 0-255 each; cut or "
                "padded with black to the LED count"},
    {.key = "ws2812.manualControlApplyImmediately",
     .field = [](Settings& s) -> bool& { return s.ws2812.manualControlApplyImmediately; },
     .meaning = "The manual page writes each change at once"},
    {.key = "ws2812.turnOffOnClose",
     .field = [](Settings& s) -> bool& { return s.ws2812.turnOffOnClose; },
     .meaning = "Write a black frame when the program closes"},
    {.key = "ws2812.powerLimitEnabled",
     .field = [](Settings& s) -> bool& { return s.ws2812.powerLimitEnabled; },
     .written = WrittenWhen::kWithPowerBudget,
     .meaning = "Dim frames that would draw more than the supply gives"},
    {.key = "ws2812.supplyMilliamps",
     .field = [](Settings& s) -> unsigned& { return s.ws2812.supplyMilliamps; },
     .range = SettingRange{100, 100000},
     .unit = "mA",
     .written = WrittenWhen::kWithPowerBudget,
     .meaning = "Current the supply gives"},
    {.key = "ws2812.milliampsPerChannel",
     .field = [](Settings& s) -> unsigned& { return s.ws2812.milliampsPerChannel; },
     .range = SettingRange{1, 60},
     .unit = "mA",
     .written = WrittenWhen::kWithPowerBudget,
     .meaning = "Current of one colour channel at full brightness"},
    {.key = "ws2812.idleMilliampsPerLed",
     .field = [](Settings& s) -> unsigned& { return s.ws2812.idleMilliampsPerLed; },
     .range = SettingRange{0, 10},
     .unit = "mA",
     .written = WrittenWhen::kWithPowerBudget,
     .meaning = "Current of one dark LED"},
    {.key = "ws2812.latchGapUs",
     .field = [](Settings& s) -> unsigned& { return s.ws2812.latchGapUs; },
     .range = SettingRange{50, 5000},
     .unit = "µs",
     .written = WrittenWhen::kAwayFromDefault,
     .meaning = "Idle line between frames that makes the strip show a frame"},

    // The audio VU meter page.
    {.key = "audioVisualisation.gain",
     .field = [](Settings& s) -> float& { return s.audioVisualisation.gain; },
     .range = SharedRange::kGain,
     .unit = "×",
     .outOfRange = OutOfRange::kClamped,
     .meaning = "Amplification of the signal"},
    {.key = "audioVisualisation.autoStart",
     .field = [](Settings& s) -> bool& { return s.audioVisualisation.autoStart; },
     .meaning = "Start capturing at program start"},
    {.key = "audioVisualisation.maxBrightness",
     .field = [](Settings& s) -> unsigned& { return s.audioVisualisation.maxBrightness; },
     .range = SharedRange::kMaxBrightness,
     .meaning = "Cap on each colour channel"},
    {.key = "audioVisualisation.updateIntervalMs",
     .field = [](Settings& s) -> unsigned& { return s.audioVisualisation.updateIntervalMs; },
     .range = SharedRange::kUpdateIntervalMs,
     .unit = "ms",
     .meaning = "Time between frames"},
    {.key = "audioVisualisation.meterFloorDb",
     .field = [](Settings& s) -> int& { return s.audioVisualisation.meterFloorDb; },
     .range = SharedRange::kMeterFloorDb,
     .unit = "dB",
     .meaning = "Loudness mapped to the bottom of the bar"},
    {.key = "audioVisualisation.peakDetect",
     .field = [](Settings& s) -> bool& { return s.audioVisualisation.peakDetect; },
     .meaning = "Show a peak-hold marker on the top LED"},
    {.key = "audioVisualisation.smoothingPct",
     .field = [](Settings& s) -> unsigned& { return s.audioVisualisation.smoothingPct; },
     .range = SharedRange::kSmoothingPct,
     .unit = "%",
     .meaning = "Smoothing of the level; higher is smoother and slower"},
    {.key = "audioVisualisation.audioDeviceId",
     .field = [](Settings& s) -> std::string& { return s.audioVisualisation.audioDeviceId; },
     .meaning = "The sound device captured; empty = the default one"},
    {.key = "audioVisualisation.audioInput",
     .field = [](Settings& s) -> bool& { return s.audioVisualisation.audioInput; },
     .meaning = "Capture an input (microphone) instead of what is played"},
    {.key = "audioVisualisation.stereoSeparate",
     .field = [](Settings& s) -> bool& { return s.audioVisualisation.stereoSeparate; },
     .meaning = "Left and right channel on half the strip each"},
    {.key = "audioVisualisation.stereoDirection",
     .field = [](Settings& s) -> unsigned& { return s.audioVisualisation.stereoDirection; },
     .range = SettingRange{0, 2},
     .meaning = "0 = left inward and right outward, 1 = outward from the centre, 2 = inward"},

    // The audio spectrum analyzer page.
    {.key = "spectrumAnalyzer.gain",
     .field = [](Settings& s) -> float& { return s.spectrumAnalyzer.gain; },
     .range = SharedRange::kGain,
     .unit = "×",
     .outOfRange = OutOfRange::kClamped,
     .meaning = "Amplification of the signal"},
    {.key = "spectrumAnalyzer.autoStart",
     .field = [](Settings& s) -> bool& { return s.spectrumAnalyzer.autoStart; },
     .meaning = "Start capturing at program start"},
    {.key = "spectrumAnalyzer.maxBrightness",
     .field = [](Settings& s) -> unsigned& { return s.spectrumAnalyzer.maxBrightness; },
     .range = SharedRange::kMaxBrightness,
     .meaning = "Cap on each colour channel"},
    {.key = "spectrumAnalyzer.updateIntervalMs",
     .field = [](Settings& s) -> unsigned& { return s.spectrumAnalyzer.updateIntervalMs; },
     .range = SharedRange::kUpdateIntervalMs,
     .unit = "ms",
     .meaning = "Time between frames"},
    {.key = "spectrumAnalyzer.meterFloorDb",
     .field = [](Settings& s) -> int& { return s.spectrumAnalyzer.meterFloorDb; },
     .range = SharedRange::kMeterFloorDb,
     .unit = "dB",
     .meaning = "Band level mapped to the bottom of the bar"},
    {.key = "spectrumAnalyzer.peakDetect",
     .field = [](Settings& s) -> bool& { return s.spectrumAnalyzer.peakDetect; },
     .meaning = "Show a peak-hold marker on the top LED of each band"},
    {.key = "spectrumAnalyzer.smoothingPct",
     .field = [](Settings& s) -> unsigned& { return s.spectrumAnalyzer.smoothingPct; },
     .range = SharedRange::kSmoothingPct,
     .unit = "%",
     .meaning = "Smoothing of the levels; higher is smoother and slower"},
    {.key = "spectrumAnalyzer.audioDeviceId",
     .field = [](Settings& s) -> std::string& { return s.spectrumAnalyzer.audioDeviceId; },
     .meaning = "The sound device captured; empty = the default one"},
    {.key = "spectrumAnalyzer.audioInput",
     .field = [](Settings& s) -> bool& { return s.spectrumAnalyzer.audioInput; },
     .meaning = "Capture an input (microphone) instead of what is played"},
    {.key = "spectrumAnalyzer.ledsPerBand",
     .field = [](Settings& s) -> unsigned& { return s.spectrumAnalyzer.ledsPerBand; },
     .range = SettingRange{1, 128},
     .unit = "LEDs",
     .meaning = "LEDs of one band's bar"},
    {.key = "spectrumAnalyzer.minFreqHz",
     .field = [](Settings& s) -> unsigned& { return s.spectrumAnalyzer.minFreqHz; },
     .range = SharedRange::kFrequencyHz,
     .unit = "Hz",
     .meaning = "Start of the lowest band; below maxFreqHz, or both take their defaults"},
    {.key = "spectrumAnalyzer.maxFreqHz",
     .field = [](Settings& s) -> unsigned& { return s.spectrumAnalyzer.maxFreqHz; },
     .range = SharedRange::kFrequencyHz,
     .unit = "Hz",
     .meaning = "End of the highest band"},
    {.key = "spectrumAnalyzer.alternateDirection",
     .field = [](Settings& s) -> bool& { return s.spectrumAnalyzer.alternateDirection; },
     .meaning = "Every other band runs the other way (serpentine-wired matrix)"},
};

// The row of `key`; a key not in the table does not compile.
consteval const SettingSpec& SettingFor(std::string_view key) {
    for (const SettingSpec& setting : kSettingsTable) {
        if (setting.key == key) return setting;
    }
    throw "no such key in the settings table";
}
