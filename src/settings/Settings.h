#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "common/Ws2812Color.h"
#include "settings/DefaultPort.h"
#include "settings/FileStatus.h"

// A font description: the log window's console font.
struct FontConf {
    enum Style : unsigned { kBold = 1, kItalic = 2, kUnderline = 4 };

    std::string name = "Tahoma";
    int size = 8;        // points
    unsigned style = 0;  // a set of Style bits
};

struct LogConf {
    LogConf() { consoleFont.name = "Courier New"; }

    bool logToFile = false;
    bool flush = false;
    int maxFileSize = 10485760;  // bytes; 0 = no limit
    bool timestamps = true;
    unsigned logRotate = 1;  // old files kept
    unsigned maxUiLogLines = 5000;
    FontConf consoleFont;
    unsigned windowWidth = 630;
    unsigned windowHeight = 400;
    bool showWindowAtStartup = false;
};

// The settings both audio pages have, each with defaults of its own.
struct AudioCaptureConf {
    float gain = 1.0f;
    bool autoStart = false;
    unsigned maxBrightness = 20;
    unsigned updateIntervalMs = 25;
    int meterFloorDb = -40;
    bool peakDetect = true;
    unsigned smoothingPct = 0;
    std::string audioDeviceId;  // empty = the default endpoint
    bool audioInput = false;
};

struct AudioVisualisationConf : AudioCaptureConf {
    AudioVisualisationConf() { gain = 1.5f; }

    bool stereoSeparate = false;
    unsigned stereoDirection = 0;
};

struct SpectrumAnalyzerConf : AudioCaptureConf {
    SpectrumAnalyzerConf() {
        gain = 2.0f;
        meterFloorDb = -50;
        smoothingPct = 30;
    }

    unsigned ledsPerBand = 8;
    unsigned minFreqHz = 40;  // below maxFreqHz
    unsigned maxFreqHz = 16000;
    bool alternateDirection = false;
};

// The primary screen's size in pixels, which bounds the window size read from the file.
struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Everything the program keeps between runs, as one plain value. Each key's range, unit and
// handling is in settings/SettingsTable.h.
struct Settings {
    struct FrmMain {
        int positionX = 30;
        int positionY = 30;
        int height = 400;
        int width = 600;
        bool maximized = false;
        bool alwaysOnTop = false;
        int activeTabIndex = 0;
        bool startMinimizedToTray = false;
        bool autostart = false;
    };

    struct SerialPort {
        // Linux: a device under /dev, or an absolute path; Windows: a COM port name.
        std::string name = kDefaultSerialPortName;
        int baud = 2000000;
        std::string parity = "N";
        int data_bit = 7;
        int stop_bit = 1;
        bool openAtStartup = true;
        bool autoReinit = true;
    };

    struct WS2812 {
        unsigned ledCount = 8;
        std::vector<Ws2812Color> manualControl;  // always ledCount colours after a read
        bool manualControlApplyImmediately = true;
        bool turnOffOnClose = true;
        // The power budget: frames that would draw more than the supply gives are dimmed.
        bool powerLimitEnabled = false;
        unsigned supplyMilliamps = 2000;
        unsigned milliampsPerChannel = 20;  // one channel at full brightness
        unsigned idleMilliampsPerLed = 1;
        // The idle line between frames that makes the strip show a frame.
        unsigned latchGapUs = 300;
    };

    FrmMain frmMain;
    LogConf logging;
    SerialPort serialPort;
    WS2812 ws2812;
    AudioVisualisationConf audioVisualisation;
    SpectrumAnalyzerConf spectrumAnalyzer;

    // The object changes only on kLoadOk or kLoadFromBackup. `problem`, when given, receives
    // what was wrong with the file itself ("" when it loaded). Without a `screen` the window
    // size has no upper bound.
    LoadStatus Read(const std::string& path, std::string* problem = nullptr,
                    std::optional<ScreenSize> screen = std::nullopt);
    // The previous file is kept as path + ".bak". `failure`, when given, receives why a save
    // failed.
    SaveStatus Write(const std::string& path, std::string* failure = nullptr) const;
    void FromJson(const Json::Value& root, std::optional<ScreenSize> screen = std::nullopt);
    void ToJson(Json::Value& root) const;
};

