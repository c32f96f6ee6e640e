// The settings dialog, driven through its controls by object name on the offscreen platform.
// The autostart registration lives in a private XDG_CONFIG_HOME and the serial port list comes
// from a small sysfs look-alike, both in a temporary folder per test.

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Autostart.h"
#include "app/SettingsDialog.h"
#include "ledout/PortList.h"
#include "settings/Settings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Settings are compared through their JSON form, so a whole-settings comparison covers every field
// that ToJson writes without needing an equality operator.
Json::Value AsJson(const Settings& settings) {
    Json::Value root;
    settings.ToJson(root);
    return root;
}

// The defaults as a read of the settings file leaves them: one colour per LED.
Settings Defaults() {
    Settings s;
    // Apply sizes manualControl to the LED count. Without this resize, an Apply with no edits
    // would grow the list and whole-settings comparisons against Defaults() would fail.
    s.ws2812.manualControl.resize(s.ws2812.ledCount);
    return s;
}

// Settings where every field differs from its default, so that a control wired to the wrong
// field or a value lost on the way shows up.
Settings UnusualSettings() {
    Settings s;
    // Positional initialisation follows the declaration order of the frmMain fields.
    // ControlsShowTheSettingsOfTheTarget checks that always-on-top and start-minimized come out
    // true.
    s.frmMain = {11, 22, 333, 444, true, true, 3, true, false};
    s.logging.logToFile = true;
    s.logging.flush = false;
    s.logging.maxFileSize = 2097152;
    s.logging.timestamps = false;
    s.logging.logRotate = 4;
    s.logging.maxUiLogLines = 2000;
    s.logging.consoleFont = {"DejaVu Sans Mono", 13, FontConf::kBold | FontConf::kItalic};
    s.logging.windowWidth = 777;
    s.logging.windowHeight = 555;
    s.logging.showWindowAtStartup = true;
    // Positional as well. The first two entries are the port name and baud shown in cbSerialPorts
    // and edSerialPortBaudrate.
    s.serialPort = {"ttyACM3", 115200, "E", 8, 2, false, false};
    s.ws2812.ledCount = 3;
    // Three colours for three LEDs, so Apply has nothing to resize and the round trip stays exact.
    s.ws2812.manualControl = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    s.ws2812.manualControlApplyImmediately = false;
    s.ws2812.turnOffOnClose = false;
    s.audioVisualisation.gain = 2.3f;
    s.audioVisualisation.stereoSeparate = true;
    s.audioVisualisation.stereoDirection = 2;
    s.audioVisualisation.autoStart = true;
    s.audioVisualisation.maxBrightness = 200;
    s.audioVisualisation.updateIntervalMs = 60;
    s.audioVisualisation.meterFloorDb = -70;
    s.audioVisualisation.peakDetect = false;
    s.audioVisualisation.smoothingPct = 45;
    s.audioVisualisation.audioDeviceId = "sink.monitor";
    s.audioVisualisation.audioInput = true;
    s.spectrumAnalyzer.gain = 0.7f;
    s.spectrumAnalyzer.autoStart = true;
    s.spectrumAnalyzer.maxBrightness = 99;
    s.spectrumAnalyzer.updateIntervalMs = 40;
    s.spectrumAnalyzer.meterFloorDb = -20;
    s.spectrumAnalyzer.peakDetect = false;
    s.spectrumAnalyzer.smoothingPct = 80;
    s.spectrumAnalyzer.ledsPerBand = 16;
    s.spectrumAnalyzer.minFreqHz = 100;
    s.spectrumAnalyzer.maxFreqHz = 9000;
    s.spectrumAnalyzer.alternateDirection = true;
    s.spectrumAnalyzer.audioDeviceId = "mic";
    s.spectrumAnalyzer.audioInput = true;
    return s;
}

// Each test gets its own TempDir holding both the autostart config home and a sysfs tree. The
// dialog edits its working copy and writes into `target` only on Apply.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With overwrite set to 1, autostart registrations go under the temporary folder instead
        // of the user's real config home.
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        // An empty tty class folder lets enumeration succeed with no ports. That is why
        // cbSerialPorts starts empty and nothing is logged.
        fs::create_directories(temp / "sys/class/tty");
        // The previous root is restored in TearDown, so tests outside this fixture see the root
        // they expect.
        previousSysfsRoot = ComPort::SysfsRoot();
        ComPort::SetSysfsRoot(temp / "sys");

        dialog = std::make_unique<TfrmSettings>();
        // Replacing the question box keeps the offscreen run from blocking on a modal dialog. Each
        // question is recorded, and the answer is answerYes, which is false unless a test sets it.
        dialog->askYesNo = [this](QWidget* parent, const QString& title, const QString& text) {
            EXPECT_EQ(parent, dialog.get());
            titles.push_back(title);
            questions.push_back(text);
            return answerYes;
        };
        // The dialog only holds a pointer. `target` is a member, so it outlives the dialog, which
        // is reset first in TearDown.
        dialog->target = &target;
    }

    void TearDown() override {
        dialog.reset();
        ComPort::SetSysfsRoot(previousSysfsRoot);
    }

    // A widget of the dialog by name; `page` narrows the search to one tab, for the names the
    // frames share.
    template <typename T>
    T* W(const char* name, const char* page = nullptr) {
        QObject* root = dialog.get();
        // If the page itself is not found, root becomes null and the lookup below falls through to
        // the exception.
        if (page != nullptr) root = dialog->findChild<QWidget*>(page);
        T* widget = root != nullptr ? root->findChild<T*>(name) : nullptr;
        if (widget == nullptr) {
            // Throwing instead of returning null lets gtest report the missing name as a test
            // failure instead of crashing on a null dereference.
            throw std::runtime_error(std::string("no widget ") + name + " in " +
                                     (page != nullptr ? page : "the dialog"));
        }
        return widget;
    }

    void Show() { dialog->show(); }
    void Apply() {
        W<QPushButton>("btnApply")->click();
        // Apply and Cancel both close the dialog. The next Show() loads it again from `target`.
        EXPECT_FALSE(dialog->isVisible());
    }
    void Cancel() {
        W<QPushButton>("btnCancel")->click();
        EXPECT_FALSE(dialog->isVisible());
    }
    // Shows the dialog on `settings`, lets `edit` change the controls and applies.
    Settings ApplyWith(const Settings& settings, const std::function<void()>& edit) {
        target = settings;
        Show();
        edit();
        Apply();
        return target;
    }

    // A serial device folder with its tty class entry, as the kernel lays out an ACM port.
    void AddPort(const std::string& name) {
        // For a name such as ttyUSB10 this creates sys/devices/usb1/ttyUSB10 and
        // sys/class/tty/ttyUSB10.
        const fs::path device = fs::path(temp / "sys/devices/usb1") / name;
        fs::create_directories(device);
        const fs::path tty = fs::path(temp / "sys/class/tty") / name;
        fs::create_directories(tty);
        // The link is relative to the tty folder, here ../../../devices/usb1/ttyUSB10, so it stays
        // valid wherever the temporary folder lives.
        fs::create_directory_symlink(fs::relative(device, tty), tty / "device");
    }

    // Several widget names appear on both audio pages. These page names are passed to W to pick
    // one.
    static constexpr const char* kVu = "tsAudioVisualisation";
    static constexpr const char* kSpectrum = "tsSpectrumAnalyzer";

    // Declared first, so it is destroyed last, after the dialog that may still refer to files
    // inside it.
    TempDir temp;
    std::string previousSysfsRoot;
    Settings target;
    std::unique_ptr<TfrmSettings> dialog;
    bool answerYes = false;
    std::vector<QString> titles;
    std::vector<QString> questions;
};

// --- what the dialog consists of ---

TEST_F(SettingsDialogTest, WindowPagesAndButtons) {
    EXPECT_EQ(dialog->objectName(), "frmSettings");
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    // Equal minimum and maximum sizes give the window a fixed size.
    EXPECT_EQ(dialog->minimumSize(), QSize(499, 505));
    EXPECT_EQ(dialog->maximumSize(), QSize(499, 505));
    EXPECT_EQ(W<QPushButton>("btnApply")->text(), "Apply");
    EXPECT_EQ(W<QPushButton>("btnCancel")->text(), "Cancel");

    auto* pages = W<QTabWidget>("pages");
    const std::vector<std::pair<QString, QString>> expected = {
        {"tsGeneral", "General"},
        {"tsLogging", "Logging"},
        {"tsSerialPort", "Serial Port / WS2812"},
        {"tsAudioVisualisation", "Audio VU meter"},
        {"tsSpectrumAnalyzer", "Audio Spectrum Analyzer"},
    };
    // ASSERT rather than EXPECT, so the loop never indexes past `expected`.
    ASSERT_EQ(pages->count(), static_cast<int>(expected.size()));
    for (int i = 0; i < pages->count(); ++i) {
        EXPECT_EQ(pages->widget(i)->objectName(), expected[i].first);
        EXPECT_EQ(pages->tabText(i), expected[i].second);
    }
    // The first showing starts on General; OpensOnThePageActiveWhenLastClosed covers later ones.
    EXPECT_EQ(pages->currentWidget()->objectName(), "tsGeneral");
}

// This test runs without the fixture, so no config home or sysfs root is redirected; the dialog is
// only constructed and never shown.
TEST(SettingsDialogLifetimeTest, StartsWithoutTargetOnDefaults) {
    {
        TfrmSettings dialog;
        EXPECT_EQ(dialog.target, nullptr);
        // The working copy starts as plain Settings{}, not Defaults(), so its manual colour list
        // has not been resized.
        EXPECT_EQ(AsJson(dialog.working), AsJson(Settings{}));
    }
}

TEST_F(SettingsDialogTest, CaptionsOfCheckBoxesAndLabels) {
    struct Case {
        const char* page;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"tsGeneral", "chbAlwaysOnTop", "Window always on top"},
        {"tsGeneral", "chbStartMinimizedToTray", "Start minimized to tray"},
        {"tsGeneral", "chbAutostart", "Run automatically at login (autostart)"},
        {"tsSerialPort", "chbSerialPortOpenAtStartup", "Open at startup"},
        {"tsSerialPort", "chbSerialPortAutoReinit", "Auto reinit"},
        {"tsSerialPort", "lblSerialPortName", "Name"},
        {"tsSerialPort", "lblSerialPortBaudrate", "Baudrate"},
        {"tsSerialPort", "lblLedCount", "LED count"},
        {"tsSerialPort", "chbTurnOffOnClose", "Turn off LEDs when the application closes"},
        {"tsLogging", "chbLogToFile", "Log to file"},
        {"tsLogging", "chbLogFlush", "Flush log file on each line added"},
        {"tsLogging", "lblLogMaxFileSize",
         "Log file size limit (0 = no limit); file would be reset/rotated when exceeded"},
        {"tsLogging", "lblLogRotate", "Number of old log files to keep (\"logrotate\")"},
        {"tsLogging", "chbLogTimestamps", "Add timestamps"},
        {"tsLogging", "lblUiCapacity", "Visible (buffered) log lines in log window:"},
        {"tsLogging", "lblLoggingConsoleFont", "Log window font"},
        {"tsLogging", "btnLoggingConsoleFontSelect", "..."},
        {"tsLogging", "chbLogShowWindowAtStartup", "Show log window at startup"},
        {kVu, "chbStereoSeparate",
         "Separate left/right channels (half the strip each) instead of mixing them"},
        {kVu, "chbAutoStart", "Start audio capture automatically at application startup"},
        {kVu, "chbPeakDetect", "Show peak-hold marker (reserves the top LED for it)"},
        {kSpectrum, "chbAutoStart", "Start audio capture automatically at application startup"},
        {kSpectrum, "chbPeakDetect", "Show peak-hold marker (reserves the top LED of each band)"},
        {kSpectrum, "chbAlternateDirection",
         "Alternate bar direction on every other band (serpentine-wired LED matrix)"},
        {kSpectrum, "lblLedsPerBand", "LEDs per band"},
        {kSpectrum, "lblFreqRange", "Frequency range"},
        {kSpectrum, "lblFreqDash", "-"},
        {kSpectrum, "lblFreqUnit", "Hz"},
    };
    for (const Case& c : cases) {
        QWidget* widget = W<QWidget>(c.name, c.page);
        QString text;
        // QCheckBox and QPushButton are both QAbstractButton. A widget that is neither a button
        // nor a label leaves the text empty, and the comparison fails.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        EXPECT_EQ(text, c.text) << c.page << "/" << c.name;
    }
    // The preview line shows fixed sample text; only its font changes with the setting.
    EXPECT_EQ(W<QLineEdit>("edLoggingConsoleFont")->text(), "abcABC 123 () [] <>,.");
    // The tooltip ranges match the bounds enforced on Apply in LedsPerBandOutsideOneTo128IsIgnored
    // and FrequenciesAreTakenOnlyAsAValidPair.
    EXPECT_EQ(W<QLineEdit>("edLedsPerBand")->toolTip(), "LEDs per band (1-128)");
    for (const char* name : {"edMinFreq", "edMaxFreq"}) {
        EXPECT_EQ(W<QLineEdit>(name)->toolTip(),
                  "Lowest band start / highest band end (20-20000 Hz)");
    }
}

TEST_F(SettingsDialogTest, ListContentsAndEditability) {
    struct Case {
        const char* page;
        const char* name;
        bool editable;
        QStringList items;
    };
    const Case cases[] = {
        {"tsSerialPort",
         "cbLedCount",
         true,
         {"1", "2", "3", "4", "8", "16", "24", "32", "40", "48", "56", "64"}},
        {"tsSerialPort", "cbSerialPorts", true, {}},
        {"tsLogging",
         "cbLogMaxFileSize",
         true,
         {"1048576", "2097152", "5242880", "10485760", "104857600"}},
        {"tsLogging", "cbLogRotate", false, {"0", "1", "2", "3", "4", "5"}},
        {"tsLogging",
         "cmbMaxUiLogLines",
         false,
         {"100", "200", "500", "1000", "2000", "5000", "10000"}},
        {kVu,
         "cbStereoDirection",
         false,
         {"Default (left inward, right outward)", "Outward from center", "Inward to center"}},
    };
    // Editable boxes accept typed values that are checked on Apply; the others allow only list
    // entries. The port list is empty because the fixture's tty folder holds no ports.
    for (const Case& c : cases) {
        auto* box = W<QComboBox>(c.name, c.page);
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(box->isEditable(), c.editable) << c.name;
    }
}

TEST_F(SettingsDialogTest, SliderRangesAndTheirCaptions) {
    struct Case {
        const char* name;
        int minimum;
        int maximum;
        const char* caption;
        const char* vuCaption;  // where the VU meter's differs from the spectrum's
    };
    const Case cases[] = {
        {"trbarGain", 1, 50, "Gain", nullptr},
        {"trbarMaxBrightness", 2, 255,
         "Max brightness (2-255, caps per-channel value to limit current draw)", nullptr},
        {"trbarUpdateInterval", 15, 100,
         "Update interval (15-100 ms; actual rate is limited by the system's timer resolution)",
         nullptr},
        {"trbarMeterFloor", -80, -10,
         "Meter floor (-80..-10 dB; band level mapped to the bottom of the bar)",
         "Meter floor (-80..-10 dB; loudness mapped to the bottom of the bar)"},
        {"trbarSmoothing", 0, 95, "Smoothing (0-95%; higher = smoother but slower to rise/fall)",
         nullptr},
    };
    for (const char* page : {kVu, kSpectrum}) {
        for (const Case& c : cases) {
            auto* slider = W<QSlider>(c.name, page);
            EXPECT_EQ(slider->minimum(), c.minimum) << page << "/" << c.name;
            EXPECT_EQ(slider->maximum(), c.maximum) << page << "/" << c.name;
            EXPECT_EQ(slider->orientation(), Qt::Horizontal);
            // Skips the five letters of "trbar", so trbarGain pairs with lblGain.
            const std::string label = "lbl" + std::string(c.name + 5);
            // Comparing pointers works because `page` comes from the same two constants as kVu.
            const char* caption = page == kVu && c.vuCaption != nullptr ? c.vuCaption : c.caption;
            EXPECT_EQ(W<QLabel>(label.c_str(), page)->text(), caption) << page << "/" << label;
        }
    }
}

// --- values carried between settings and controls ---

TEST_F(SettingsDialogTest, ApplyWithoutEditsKeepsEverySetting) {
    const Settings before = UnusualSettings();
    // The registration agrees with the setting, so no question interrupts.
    const Settings after = ApplyWith(before, [] {});
    // Equal JSON means every setting survived being loaded into the controls and read back by
    // Apply.
    EXPECT_EQ(AsJson(after), AsJson(before));
    // A fresh config home has no registration, and UnusualSettings leaves autostart off, so the
    // two agree.
    EXPECT_TRUE(questions.empty());
}

TEST_F(SettingsDialogTest, ControlsShowTheSettingsOfTheTarget) {
    target = UnusualSettings();
    Show();
    EXPECT_TRUE(W<QCheckBox>("chbAlwaysOnTop")->isChecked());
    EXPECT_TRUE(W<QCheckBox>("chbStartMinimizedToTray")->isChecked());
    EXPECT_FALSE(W<QCheckBox>("chbAutostart")->isChecked());
    EXPECT_EQ(W<QComboBox>("cbSerialPorts")->currentText(), "ttyACM3");
    EXPECT_EQ(W<QLineEdit>("edSerialPortBaudrate")->text(), "115200");
    EXPECT_EQ(W<QComboBox>("cbLedCount")->currentText(), "3");
    EXPECT_FALSE(W<QCheckBox>("chbSerialPortOpenAtStartup")->isChecked());
    EXPECT_EQ(W<QComboBox>("cbLogMaxFileSize")->currentText(), "2097152");
    EXPECT_EQ(W<QComboBox>("cbLogRotate")->currentText(), "4");
    EXPECT_EQ(W<QComboBox>("cmbMaxUiLogLines")->currentText(), "2000");
    // The stereo direction is shown by index; entry 2 is the third list item.
    EXPECT_EQ(W<QComboBox>("cbStereoDirection")->currentIndex(), 2);
    EXPECT_EQ(W<QLineEdit>("edLedsPerBand")->text(), "16");
    EXPECT_EQ(W<QLineEdit>("edMinFreq")->text(), "100");
    EXPECT_EQ(W<QLineEdit>("edMaxFreq")->text(), "9000");
    // -20 lies inside the slider's -80..-10 range, so it is shown without clamping.
    EXPECT_EQ(W<QSlider>("trbarMeterFloor", kSpectrum)->value(), -20);
    EXPECT_EQ(W<QSlider>("trbarMaxBrightness", kVu)->value(), 200);

    // The preview line takes its font from the setting: family, size and style flags each map to a
    // QFont property.
    const QFont font = W<QLineEdit>("edLoggingConsoleFont")->font();
    EXPECT_EQ(font.family(), "DejaVu Sans Mono");
    EXPECT_EQ(font.pointSize(), 13);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.underline());
}

TEST_F(SettingsDialogTest, EachCheckBoxSavesIntoItsOwnSetting) {
    struct Case {
        const char* page;
        const char* name;
        std::function<bool&(Settings&)> field;
    };
    const Case cases[] = {
        {"tsGeneral", "chbAlwaysOnTop", [](Settings& s) -> bool& { return s.frmMain.alwaysOnTop; }},
        {"tsGeneral", "chbStartMinimizedToTray",
         [](Settings& s) -> bool& { return s.frmMain.startMinimizedToTray; }},
        {"tsGeneral", "chbAutostart", [](Settings& s) -> bool& { return s.frmMain.autostart; }},
        {"tsSerialPort", "chbSerialPortOpenAtStartup",
         [](Settings& s) -> bool& { return s.serialPort.openAtStartup; }},
        {"tsSerialPort", "chbSerialPortAutoReinit",
         [](Settings& s) -> bool& { return s.serialPort.autoReinit; }},
        {"tsSerialPort", "chbTurnOffOnClose",
         [](Settings& s) -> bool& { return s.ws2812.turnOffOnClose; }},
        {"tsLogging", "chbLogToFile", [](Settings& s) -> bool& { return s.logging.logToFile; }},
        {"tsLogging", "chbLogFlush", [](Settings& s) -> bool& { return s.logging.flush; }},
        {"tsLogging", "chbLogTimestamps",
         [](Settings& s) -> bool& { return s.logging.timestamps; }},
        {"tsLogging", "chbLogShowWindowAtStartup",
         [](Settings& s) -> bool& { return s.logging.showWindowAtStartup; }},
        {kVu, "chbStereoSeparate",
         [](Settings& s) -> bool& { return s.audioVisualisation.stereoSeparate; }},
        {kVu, "chbAutoStart", [](Settings& s) -> bool& { return s.audioVisualisation.autoStart; }},
        {kVu, "chbPeakDetect",
         [](Settings& s) -> bool& { return s.audioVisualisation.peakDetect; }},
        {kSpectrum, "chbAutoStart",
         [](Settings& s) -> bool& { return s.spectrumAnalyzer.autoStart; }},
        {kSpectrum, "chbPeakDetect",
         [](Settings& s) -> bool& { return s.spectrumAnalyzer.peakDetect; }},
        {kSpectrum, "chbAlternateDirection",
         [](Settings& s) -> bool& { return s.spectrumAnalyzer.alternateDirection; }},
    };
    for (const Case& c : cases) {
        Settings start = Defaults();
        const Settings after = ApplyWith(start, [&] {
            auto* box = W<QCheckBox>(c.name, c.page);
            // Checks that the box first shows the stored value, so a box loaded from the wrong
            // field is caught as well as one saved into it.
            EXPECT_EQ(box->isChecked(), c.field(start)) << c.page << "/" << c.name;
            box->click();
        });
        Settings expected = start;
        // Only the one field is flipped. A box that also wrote another field, or wrote the wrong
        // one, makes the JSON differ.
        c.field(expected) = !c.field(start);
        EXPECT_EQ(AsJson(after), AsJson(expected)) << c.page << "/" << c.name;
    }
}

TEST_F(SettingsDialogTest, EachSliderSavesIntoItsOwnSetting) {
    struct Case {
        const char* page;
        const char* name;
        int position;
        std::function<void(Settings&)> expect;
    };
    // Gain positions are tenths: 37 saves 3.7 and 4 saves 0.4. The other sliders save their
    // position unchanged.
    const Case cases[] = {
        {kVu, "trbarGain", 37, [](Settings& s) { s.audioVisualisation.gain = 3.7f; }},
        {kVu, "trbarMaxBrightness", 3, [](Settings& s) { s.audioVisualisation.maxBrightness = 3; }},
        {kVu, "trbarUpdateInterval", 16,
         [](Settings& s) { s.audioVisualisation.updateIntervalMs = 16; }},
        {kVu, "trbarMeterFloor", -11, [](Settings& s) { s.audioVisualisation.meterFloorDb = -11; }},
        {kVu, "trbarSmoothing", 94, [](Settings& s) { s.audioVisualisation.smoothingPct = 94; }},
        {kSpectrum, "trbarGain", 4, [](Settings& s) { s.spectrumAnalyzer.gain = 0.4f; }},
        {kSpectrum, "trbarMaxBrightness", 254,
         [](Settings& s) { s.spectrumAnalyzer.maxBrightness = 254; }},
        {kSpectrum, "trbarUpdateInterval", 99,
         [](Settings& s) { s.spectrumAnalyzer.updateIntervalMs = 99; }},
        {kSpectrum, "trbarMeterFloor", -79,
         [](Settings& s) { s.spectrumAnalyzer.meterFloorDb = -79; }},
        {kSpectrum, "trbarSmoothing", 1, [](Settings& s) { s.spectrumAnalyzer.smoothingPct = 1; }},
    };
    for (const Case& c : cases) {
        const Settings after =
            ApplyWith(Defaults(), [&] { W<QSlider>(c.name, c.page)->setValue(c.position); });
        Settings expected = Defaults();
        c.expect(expected);
        EXPECT_EQ(AsJson(after), AsJson(expected)) << c.page << "/" << c.name;
    }
}

// Every typed value that is rejected keeps the stored 8. The list size follows the count in all
// cases, so the two can never differ after Apply.
TEST_F(SettingsDialogTest, LedCountOutsideOneTo1024IsIgnored) {
    struct Case {
        const char* typed;
        unsigned expected;
    };
    const Case cases[] = {
        {"0", 8},       {"1025", 8},    {"abc", 8}, {"", 8},      {"-3", 8},
        {"1024", 1024}, {"$400", 1024}, {"1", 1},   {"  12", 12}, {"64", 64},
    };
    for (const Case& c : cases) {
        Settings start;
        start.ws2812.ledCount = 8;
        // Eight colours for eight LEDs, so a kept count leaves the list as it was.
        start.ws2812.manualControl.assign(8, Ws2812Color{9, 9, 9});
        const Settings after =
            ApplyWith(start, [&] { W<QComboBox>("cbLedCount")->setEditText(c.typed); });
        EXPECT_EQ(after.ws2812.ledCount, c.expected) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(after.ws2812.manualControl.size(), c.expected) << "typed \"" << c.typed << "\"";
    }
}

TEST_F(SettingsDialogTest, ManualColoursFollowTheLedCountOnApplyOnly) {
    Settings start;
    start.ws2812.ledCount = 8;
    for (std::uint8_t i = 0; i < 8; ++i) start.ws2812.manualControl.push_back({i, 100, 200});

    // Growing keeps the first eight colours and pads with default-constructed colours.
    Settings grown = ApplyWith(start, [&] { W<QComboBox>("cbLedCount")->setEditText("12"); });
    ASSERT_EQ(grown.ws2812.manualControl.size(), 12u);
    for (std::uint8_t i = 0; i < 8; ++i) {
        EXPECT_EQ(grown.ws2812.manualControl[i], (Ws2812Color{i, 100, 200}));
    }
    for (std::size_t i = 8; i < 12; ++i) EXPECT_EQ(grown.ws2812.manualControl[i], Ws2812Color{});

    // Cutting keeps the leading entries: index 2 still holds {2, 100, 200}.
    Settings cut = ApplyWith(start, [&] { W<QComboBox>("cbLedCount")->setEditText("3"); });
    ASSERT_EQ(cut.ws2812.manualControl.size(), 3u);
    EXPECT_EQ(cut.ws2812.manualControl[2], (Ws2812Color{2, 100, 200}));

    target = start;
    Show();
    W<QComboBox>("cbLedCount")->setEditText("12");
    // Cancel drops the typed count, so neither the count nor the colours change.
    Cancel();
    EXPECT_EQ(target.ws2812.ledCount, 8u);
    EXPECT_EQ(target.ws2812.manualControl.size(), 8u);
}

// Any value that fits in an int is accepted, negatives included. Text that does not parse, or a
// number beyond the int range, keeps the default of 2000000.
TEST_F(SettingsDialogTest, BaudTakesAnyIntegerAndKeepsThePreviousOtherwise) {
    struct Case {
        const char* typed;
        int expected;
    };
    const Case cases[] = {
        {"115200", 115200}, {"-5", -5},    {"$10", 16},
        {"abc", 2000000},   {"", 2000000}, {"99999999999", 2000000},
    };
    for (const Case& c : cases) {
        const Settings after =
            ApplyWith(Settings{}, [&] { W<QLineEdit>("edSerialPortBaudrate")->setText(c.typed); });
        EXPECT_EQ(after.serialPort.baud, c.expected) << "typed \"" << c.typed << "\"";
    }
}

// Both bounds must lie in 20..20000 and the minimum must be below the maximum; otherwise both keep
// their defaults of 40 and 16000. "x"/"500" shows the valid maximum is dropped too, and "$3E8"
// reads as hexadecimal 1000.
TEST_F(SettingsDialogTest, FrequenciesAreTakenOnlyAsAValidPair) {
    struct Case {
        const char* minimum;
        const char* maximum;
        unsigned expectedMin;
        unsigned expectedMax;
    };
    const Case cases[] = {
        {"20", "20000", 20, 20000}, {"19", "16000", 40, 16000}, {"40", "20001", 40, 16000},
        {"500", "500", 40, 16000},  {"600", "500", 40, 16000},  {"x", "500", 40, 16000},
        {"100", "", 40, 16000},     {"100", "$3E8", 100, 1000},
    };
    for (const Case& c : cases) {
        const Settings after = ApplyWith(Settings{}, [&] {
            W<QLineEdit>("edMinFreq")->setText(c.minimum);
            W<QLineEdit>("edMaxFreq")->setText(c.maximum);
        });
        EXPECT_EQ(after.spectrumAnalyzer.minFreqHz, c.expectedMin) << c.minimum << "/" << c.maximum;
        EXPECT_EQ(after.spectrumAnalyzer.maxFreqHz, c.expectedMax) << c.minimum << "/" << c.maximum;
    }
}

TEST_F(SettingsDialogTest, LedsPerBandOutsideOneTo128IsIgnored) {
    struct Case {
        const char* typed;
        unsigned expected;
    };
    // Settings{} holds 8 LEDs per band, which every rejected entry keeps.
    const Case cases[] = {{"0", 8}, {"129", 8}, {"x", 8}, {"", 8}, {"1", 1}, {"128", 128}};
    for (const Case& c : cases) {
        const Settings after =
            ApplyWith(Settings{}, [&] { W<QLineEdit>("edLedsPerBand")->setText(c.typed); });
        EXPECT_EQ(after.spectrumAnalyzer.ledsPerBand, c.expected) << "typed \"" << c.typed << "\"";
    }
}

// Zero means no limit. A value that does not parse keeps the stored 5242880, while a number below
// 0 or above 1048576000 falls back to 10485760, not to the stored value.
TEST_F(SettingsDialogTest, LogFileSizeLimit) {
    struct Case {
        const char* typed;
        int expected;
    };
    const Case cases[] = {
        {"2000000000", 10485760}, {"0", 0},
        {"-1", 10485760},         {"1048576000", 1048576000},
        {"1048576001", 10485760}, {"abc", 5242880},
        {"104857600", 104857600},
    };
    for (const Case& c : cases) {
        Settings start;
        start.logging.maxFileSize = 5242880;
        const Settings after =
            ApplyWith(start, [&] { W<QComboBox>("cbLogMaxFileSize")->setEditText(c.typed); });
        EXPECT_EQ(after.logging.maxFileSize, c.expected) << "typed \"" << c.typed << "\"";
    }
}

// The list shows the smallest entry not below the stored count, for example 150 shows 200. A count
// above the last entry shows 10000. Apply then saves the shown entry, so 150 becomes 200.
TEST_F(SettingsDialogTest, VisibleLogLinesRoundUpToTheNextListEntry) {
    struct Case {
        unsigned stored;
        const char* shown;
    };
    const Case cases[] = {
        {150, "200"}, {100, "100"}, {99, "100"}, {5000, "5000"}, {5001, "10000"}, {20000, "10000"},
    };
    for (const Case& c : cases) {
        Settings start;
        start.logging.maxUiLogLines = c.stored;
        const Settings after = ApplyWith(start, [&] {
            EXPECT_EQ(W<QComboBox>("cmbMaxUiLogLines")->currentText(), c.shown) << c.stored;
        });
        EXPECT_EQ(after.logging.maxUiLogLines, std::stoul(c.shown)) << c.stored;
    }
}

TEST_F(SettingsDialogTest, LogRotateIsTheSelectedIndex) {
    Settings start;
    start.logging.logRotate = 2;
    Settings after = ApplyWith(start, [&] {
        EXPECT_EQ(W<QComboBox>("cbLogRotate")->currentIndex(), 2);
        W<QComboBox>("cbLogRotate")->setCurrentIndex(5);
    });
    EXPECT_EQ(after.logging.logRotate, 5u);

    // A count the list cannot show selects nothing and must not turn into a huge number.
    start.logging.logRotate = 9;
    // With no edit the selection stays empty, and Apply keeps the stored 9.
    after = ApplyWith(start, [] {});
    EXPECT_EQ(after.logging.logRotate, 9u);
}

// The position is the stored gain × 10 rounded and held within 1..50, and Apply saves position /
// 10. For example, 0.14 gives 1.4, then 1, then 0.1. Zero, negatives and NaN end at position 1; a
// huge value ends at 50.
TEST_F(SettingsDialogTest, GainPositionsAndLabels) {
    struct Case {
        float stored;
        int position;
        const char* label;
        float saved;
    };
    const Case cases[] = {
        {1.5f, 15, "1.5x", 1.5f},
        {0.14f, 1, "0.1x", 0.1f},
        {0.15f, 2, "0.2x", 0.2f},
        {5.0f, 50, "5.0x", 5.0f},
        {0.1f, 1, "0.1x", 0.1f},
        {0.0f, 1, "0.1x", 0.1f},
        {1e30f, 50, "5.0x", 5.0f},
        {-1e30f, 1, "0.1x", 0.1f},
        {std::numeric_limits<float>::quiet_NaN(), 1, "0.1x", 0.1f},
    };
    for (const char* page : {kVu, kSpectrum}) {
        for (const Case& c : cases) {
            Settings start;
            start.audioVisualisation.gain = c.stored;
            start.spectrumAnalyzer.gain = c.stored;
            const Settings after = ApplyWith(start, [&] {
                EXPECT_EQ(W<QSlider>("trbarGain", page)->value(), c.position) << page << c.stored;
                EXPECT_EQ(W<QLabel>("lblGainValue", page)->text(), c.label) << page << c.stored;
            });
            const float saved =
                page == kVu ? after.audioVisualisation.gain : after.spectrumAnalyzer.gain;
            EXPECT_EQ(saved, c.saved) << page << " " << c.stored;
        }
    }
}

// The update interval label gives 1000 / ms, truncated: 15 ms is 66.7 and shows as ~66 Hz.
TEST_F(SettingsDialogTest, SliderValueLabelsFollowTheSliders) {
    struct Case {
        const char* slider;
        int position;
        const char* label;
    };
    const Case cases[] = {
        {"trbarGain", 23, "2.3x"},
        {"trbarMaxBrightness", 255, "255"},
        {"trbarUpdateInterval", 25, "25 ms (~40 Hz)"},
        {"trbarUpdateInterval", 15, "15 ms (~66 Hz)"},
        {"trbarUpdateInterval", 100, "100 ms (~10 Hz)"},
        {"trbarMeterFloor", -80, "-80 dB"},
        {"trbarSmoothing", 95, "95%"},
        {"trbarSmoothing", 0, "0%"},
    };
    Show();
    for (const char* page : {kVu, kSpectrum}) {
        for (const Case& c : cases) {
            auto* slider = W<QSlider>(c.slider, page);
            slider->setValue(c.position);
            // trbarGain becomes lblGainValue: the "trbar" prefix is dropped and "Value" is
            // appended.
            const std::string label = "lbl" + std::string(c.slider + 5) + "Value";
            EXPECT_EQ(W<QLabel>(label.c_str(), page)->text(), c.label) << page << "/" << label;
        }
    }
    // Each slider keeps the last position set in the loop above: brightness 255, interval 100,
    // floor -80, smoothing 0. Apply saves those.
    Apply();
    EXPECT_EQ(target.audioVisualisation.maxBrightness, 255u);
    EXPECT_EQ(target.spectrumAnalyzer.smoothingPct, 0u);
    EXPECT_EQ(target.spectrumAnalyzer.meterFloorDb, -80);
    EXPECT_EQ(target.audioVisualisation.updateIntervalMs, 100u);
}

// Loading holds each value within its slider's range (1000 becomes 255, 4000000000 becomes 100,
// -200 becomes -80), refreshes the value labels, and Apply saves the held values.
TEST_F(SettingsDialogTest, LoadRefreshesLabelsAndHoldsValuesWithinTheSliders) {
    Settings start;
    start.audioVisualisation.maxBrightness = 1000;  // not from a file, but must not wrap
    start.audioVisualisation.updateIntervalMs = 4000000000u;
    start.audioVisualisation.meterFloorDb = -200;
    start.spectrumAnalyzer.smoothingPct = 25;
    ApplyWith(start, [&] {
        EXPECT_EQ(W<QLabel>("lblMaxBrightnessValue", kVu)->text(), "255");
        EXPECT_EQ(W<QLabel>("lblUpdateIntervalValue", kVu)->text(), "100 ms (~10 Hz)");
        EXPECT_EQ(W<QLabel>("lblMeterFloorValue", kVu)->text(), "-80 dB");
        EXPECT_EQ(W<QLabel>("lblSmoothingValue", kSpectrum)->text(), "25%");
        // -50 dB is the spectrum page's floor from Settings{}, shown without any slider move.
        EXPECT_EQ(W<QLabel>("lblMeterFloorValue", kSpectrum)->text(), "-50 dB");
    });
    EXPECT_EQ(target.audioVisualisation.maxBrightness, 255u);
    EXPECT_EQ(target.audioVisualisation.updateIntervalMs, 100u);
    EXPECT_EQ(target.audioVisualisation.meterFloorDb, -80);
}

TEST_F(SettingsDialogTest, StereoDirectionIsSavedEvenWhileDisabled) {
    Settings start;
    start.audioVisualisation.stereoSeparate = false;
    start.audioVisualisation.stereoDirection = 1;
    const Settings after = ApplyWith(start, [&] {
        auto* direction = W<QComboBox>("cbStereoDirection");
        // The direction box is disabled while the channels are mixed, yet its value still loads
        // and saves.
        EXPECT_FALSE(direction->isEnabled());
        EXPECT_EQ(direction->currentIndex(), 1);
        direction->setCurrentIndex(2);
    });
    EXPECT_FALSE(after.audioVisualisation.stereoSeparate);
    EXPECT_EQ(after.audioVisualisation.stereoDirection, 2u);

    target = start;
    Show();
    auto* separate = W<QCheckBox>("chbStereoSeparate");
    auto* direction = W<QComboBox>("cbStereoDirection");
    // Each click on the separate box switches the direction box on or off at once. The third click
    // leaves separation on for Apply.
    separate->click();
    EXPECT_TRUE(direction->isEnabled());
    separate->click();
    EXPECT_FALSE(direction->isEnabled());
    separate->click();
    Apply();
    EXPECT_TRUE(target.audioVisualisation.stereoSeparate);
}

TEST_F(SettingsDialogTest, AlwaysOnTopReachesTheTargetOnlyThroughApply) {
    target.frmMain.alwaysOnTop = false;
    Show();
    W<QCheckBox>("chbAlwaysOnTop")->click();
    // The click changes the working copy at once; `target` changes only on Apply.
    EXPECT_TRUE(dialog->working.frmMain.alwaysOnTop);
    EXPECT_FALSE(target.frmMain.alwaysOnTop);
    Cancel();
    EXPECT_FALSE(target.frmMain.alwaysOnTop);

    Show();
    EXPECT_FALSE(W<QCheckBox>("chbAlwaysOnTop")->isChecked());
    W<QCheckBox>("chbAlwaysOnTop")->click();
    Apply();
    EXPECT_TRUE(target.frmMain.alwaysOnTop);
}

TEST_F(SettingsDialogTest, FontButtonTakesTheChosenFontOnlyWhenConfirmed) {
    // Any installed family with a bold face will do.
    QString chosen;
    // The loop overwrites `chosen` on each match, so the last family with a bold face is used.
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::styles(family).contains("Bold")) chosen = family;
    }
    if (chosen.isEmpty()) GTEST_SKIP() << "no installed font family has a bold face";

    // The font dialog runs modally; answer it from inside its own event loop.
    auto answerFontDialog = [&](bool accept) {
        // The timer is queued before the click. The font dialog's modal loop then runs it, finds
        // the dialog as a child of the settings dialog, sets the font and closes it. `accept` is
        // copied because the timer fires after this lambda has returned.
        QTimer::singleShot(0, dialog.get(), [&, accept] {
            auto* fontDialog = W<QFontDialog>("fontDialog");
            ASSERT_TRUE(fontDialog->isVisible());
            QFont font(chosen);
            font.setPointSize(15);
            font.setBold(true);
            font.setUnderline(true);
            fontDialog->setCurrentFont(font);
            if (accept) {
                fontDialog->accept();
            } else {
                fontDialog->reject();
            }
        });
    };

    Show();
    answerFontDialog(false);
    W<QPushButton>("btnLoggingConsoleFontSelect")->click();
    // Rejecting leaves the working font at Courier New, which is the font of the default target.
    EXPECT_EQ(dialog->working.logging.consoleFont.name, "Courier New");
    EXPECT_EQ(W<QLineEdit>("edLoggingConsoleFont")->font().family(), "Courier New");

    answerFontDialog(true);
    W<QPushButton>("btnLoggingConsoleFontSelect")->click();
    const FontConf& picked = dialog->working.logging.consoleFont;
    EXPECT_EQ(picked.name, chosen.toStdString());
    EXPECT_EQ(picked.size, 15);
    // Italic was not set, so only the bold and underline flags are stored.
    EXPECT_EQ(picked.style, FontConf::kBold | FontConf::kUnderline);
    const QFont shown = W<QLineEdit>("edLoggingConsoleFont")->font();
    EXPECT_EQ(shown.family(), chosen);
    EXPECT_EQ(shown.pointSize(), 15);
    EXPECT_TRUE(shown.bold());
    // The chosen font stays in the working copy until Apply.
    EXPECT_EQ(target.logging.consoleFont.name, "Courier New");

    // Abandoned with Cancel, the font does not come back at the next showing.
    Cancel();
    EXPECT_EQ(target.logging.consoleFont.name, "Courier New");
    Show();
    EXPECT_EQ(W<QLineEdit>("edLoggingConsoleFont")->font().family(), "Courier New");
    answerFontDialog(true);
    W<QPushButton>("btnLoggingConsoleFontSelect")->click();
    Apply();
    EXPECT_EQ(target.logging.consoleFont.name, chosen.toStdString());
    EXPECT_EQ(target.logging.consoleFont.size, 15);
}

// --- closing without applying ---

TEST_F(SettingsDialogTest, CancelAndEscapeKeepTheTarget) {
    // Each way of leaving starts from the same target and edits controls on several pages. After
    // closing, the target must still equal `before`.
    const Settings before = UnusualSettings();
    // Every way of leaving without Apply, after edits all over the dialog.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Cancel", [&] { W<QPushButton>("btnCancel")->click(); }},
        {"Escape in the LED count",
         [&] { QTest::keyClick(W<QComboBox>("cbLedCount")->lineEdit(), Qt::Key_Escape); }},
        {"Escape in the baud field",
         [&] { QTest::keyClick(W<QLineEdit>("edSerialPortBaudrate"), Qt::Key_Escape); }},
        {"Escape on a slider",
         [&] { QTest::keyClick(W<QSlider>("trbarGain", kSpectrum), Qt::Key_Escape); }},
        {"Escape on a check box",
         [&] { QTest::keyClick(W<QCheckBox>("chbLogFlush"), Qt::Key_Escape); }},
        {"Escape on the tabs", [&] { QTest::keyClick(W<QTabWidget>("pages"), Qt::Key_Escape); }},
    };
    for (const auto& [way, leave] : ways) {
        target = before;
        Show();
        W<QComboBox>("cbLedCount")->setEditText("20");
        W<QComboBox>("cbSerialPorts")->setEditText("ttyUSB9");
        W<QLineEdit>("edSerialPortBaudrate")->setText("9600");
        W<QCheckBox>("chbLogFlush")->click();
        W<QCheckBox>("chbAlwaysOnTop")->click();
        W<QSlider>("trbarGain", kSpectrum)->setValue(40);
        W<QLineEdit>("edMinFreq")->setText("20");
        W<QCheckBox>("chbStereoSeparate")->click();
        leave();
        EXPECT_FALSE(dialog->isVisible()) << way;
        EXPECT_EQ(AsJson(target), AsJson(before)) << way;
    }
}

// Each Show() loads the controls from `target` again, so the edits left behind by Cancel are gone.
// A name changed in `target` between showings appears.
TEST_F(SettingsDialogTest, EachShowingStartsFromTheTarget) {
    target.ws2812.ledCount = 8;
    Show();
    W<QComboBox>("cbLedCount")->setEditText("20");
    W<QSlider>("trbarSmoothing", kVu)->setValue(50);
    Cancel();
    target.serialPort.name = "ttyUSB4";
    Show();
    EXPECT_EQ(W<QComboBox>("cbLedCount")->currentText(), "8");
    // 0 is the default smoothing in Settings{}; the 50 set before Cancel is not kept.
    EXPECT_EQ(W<QSlider>("trbarSmoothing", kVu)->value(), 0);
    EXPECT_EQ(W<QComboBox>("cbSerialPorts")->currentText(), "ttyUSB4");
}

TEST_F(SettingsDialogTest, OpensOnThePageActiveWhenLastClosed) {
    Show();
    // Index 3 is the Audio VU meter page. The selected page survives Cancel and the next Show().
    W<QTabWidget>("pages")->setCurrentIndex(3);
    Cancel();
    Show();
    EXPECT_EQ(W<QTabWidget>("pages")->currentWidget()->objectName(), "tsAudioVisualisation");
}

// --- the serial port list ---

TEST_F(SettingsDialogTest, PortListHoldsTheFoundPortsAndShowsTheStoredName) {
    AddPort("ttyUSB10");
    AddPort("ttyACM0");
    AddPort("ttyUSB2");
    target.serialPort.name = "ttyUSB7";
    // Log lines written while the dialog is shown are read back through this capture.
    LogCapture log;
    Show();
    auto* ports = W<QComboBox>("cbSerialPorts");
    QStringList items;
    for (int i = 0; i < ports->count(); ++i) items << ports->itemText(i);
    // The expected order puts ttyUSB2 before ttyUSB10, so the digits in a name are compared as
    // numbers.
    EXPECT_EQ(items, QStringList({"ttyACM0", "ttyUSB2", "ttyUSB10"}));
    EXPECT_EQ(ports->currentText(), "ttyUSB7");
    EXPECT_TRUE(log.Lines().empty());

    // Choosing a list entry replaces the stored name that was not in the list.
    ports->setCurrentIndex(1);
    Apply();
    EXPECT_EQ(target.serialPort.name, "ttyUSB2");

    Show();
    ports->setEditText("");
    Apply();
    // An empty name is stored as it is; the name field has no fallback to the stored value.
    EXPECT_EQ(target.serialPort.name, "");
}

TEST_F(SettingsDialogTest, FailedPortEnumerationIsLoggedAndTheNameStaysEditable) {
    // A root that does not exist makes enumeration fail. The failure is logged once, and the list
    // stays empty while still taking typed text.
    ComPort::SetSysfsRoot(temp / "no-sysfs-here");
    target.serialPort.name = "ttyUSB0";
    LogCapture log;
    Show();
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error enumerating ports\n"});
    auto* ports = W<QComboBox>("cbSerialPorts");
    EXPECT_EQ(ports->count(), 0);
    EXPECT_EQ(ports->currentText(), "ttyUSB0");
    ports->setEditText("/dev/pts/7");
    Apply();
    EXPECT_EQ(target.serialPort.name, "/dev/pts/7");
}

// --- the autostart registration ---

class AutostartQuestionTest : public SettingsDialogTest {
protected:
    // An entry counts as registered only if its data matches this program's. Later in this file,
    // an entry written with other data reads as not registered.
    static bool Registered() {
        std::string name, data;
        GetAutostartEntry(name, data);
        return IsAutostartRegistered(name, data);
    }
    static void SetRegistered(bool registered) {
        std::string name, data;
        GetAutostartEntry(name, data);
        // Writes or removes the entry in the temporary config home, then confirms that the state
        // reads back as requested.
        ASSERT_TRUE(registered ? RegisterAutostart(name, data) : UnregisterAutostart(name));
        ASSERT_EQ(Registered(), registered);
    }
};

// When the setting and the registration disagree, Show() asks once, before the window appears. Yes
// makes the registration match the setting; No leaves it as it was. The check box always shows the
// setting.
TEST_F(AutostartQuestionTest, MismatchIsOfferedForRepairBeforeTheDialogAppears) {
    struct Case {
        bool setting;
        bool registered;
        bool answerYes;
        const char* question;  // null: no question
        bool registeredAfter;
    };
    const char* settingOn =
        "Actual autostart registration (disabled) does not match the current setting "
        "(enabled).\n\nUpdate the registration now to match the setting?";
    const char* settingOff =
        "Actual autostart registration (enabled) does not match the current setting "
        "(disabled).\n\nUpdate the registration now to match the setting?";
    bool visibleWhenAsked = true;
    // The wrapper copies the fixture's recorder as `inner` before replacing it. It then notes
    // whether the window was already visible when the question came.
    dialog->askYesNo = [&, inner = dialog->askYesNo](QWidget* parent, const QString& title,
                                                     const QString& text) {
        visibleWhenAsked = dialog->isVisible();
        return inner(parent, title, text);
    };
    const Case cases[] = {
        {true, false, true, settingOn, true},   {true, false, false, settingOn, false},
        {false, true, true, settingOff, false}, {false, true, false, settingOff, true},
        {true, true, true, nullptr, true},      {false, false, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", registered "
                                        << c.registered << ", answer " << c.answerYes);
        SetRegistered(c.registered);
        questions.clear();
        titles.clear();
        answerYes = c.answerYes;
        // Each case starts from default settings with only the autostart flag set.
        target = Settings{};
        target.frmMain.autostart = c.setting;

        // Reset before each showing, so a case that asks nothing cannot fail on a value left by an
        // earlier case.
        visibleWhenAsked = true;
        Show();
        if (c.question == nullptr) {
            EXPECT_TRUE(questions.empty());
        } else {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0], c.question);
            EXPECT_EQ(titles[0], "Settings");
            EXPECT_FALSE(visibleWhenAsked);
        }
        EXPECT_EQ(Registered(), c.registeredAfter);
        EXPECT_EQ(W<QCheckBox>("chbAutostart")->isChecked(), c.setting);

        // The repair stays when the dialog is then cancelled, and the setting is untouched.
        Cancel();
        EXPECT_EQ(Registered(), c.registeredAfter);
        EXPECT_EQ(target.frmMain.autostart, c.setting);
    }
}

TEST_F(AutostartQuestionTest, EveryApplyRewritesTheRegistration) {
    target.frmMain.autostart = true;
    SetRegistered(true);
    Show();
    EXPECT_TRUE(questions.empty());
    // Something outside the program removes the entry while the dialog is open.
    SetRegistered(false);
    // Apply writes the registration even though the check box was never touched.
    Apply();
    EXPECT_TRUE(Registered());

    // An entry pointing elsewhere is replaced by the program's own.
    std::string name, data;
    GetAutostartEntry(name, data);
    ASSERT_TRUE(RegisterAutostart(name, "\"/elsewhere/pixtrel\""));
    // Declining leaves the foreign entry in place, so the following Apply is what replaces it.
    answerYes = false;
    Show();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_FALSE(Registered());
    Apply();
    EXPECT_TRUE(Registered());

    // Switching autostart off removes the entry.
    Show();
    W<QCheckBox>("chbAutostart")->click();
    Apply();
    EXPECT_FALSE(target.frmMain.autostart);
    EXPECT_FALSE(Registered());

    // And switching it on writes it.
    Show();
    W<QCheckBox>("chbAutostart")->click();
    Apply();
    EXPECT_TRUE(target.frmMain.autostart);
    EXPECT_TRUE(Registered());
}

TEST_F(AutostartQuestionTest, StartMinimizedToTrayIsStoredOnApply) {
    Show();
    W<QCheckBox>("chbStartMinimizedToTray")->click();
    Apply();
    EXPECT_TRUE(target.frmMain.startMinimizedToTray);
    // Autostart stays off in default settings, so this Apply leaves the fresh config home without
    // an entry.
    EXPECT_FALSE(Registered());
}

}  // namespace
