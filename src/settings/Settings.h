#pragma once

#include <cstdint>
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
    int size = 8;        // points, 4..72
    unsigned style = 0;  // a set of Style bits

    void FromJson(const Json::Value& value);
    void ToJson(Json::Value& value) const;
};

struct LogConf {
    LogConf() { consoleFont.name = "Courier New"; }

    bool logToFile = false;
    bool flush = false;
    int maxFileSize = 10485760;  // bytes, 0..1048576000; 0 = no limit
    bool timestamps = true;
    unsigned logRotate = 1;         // 0..5 old files kept
    unsigned maxUiLogLines = 5000;  // 100..10000
    FontConf consoleFont;
    unsigned windowWidth = 630;
    unsigned windowHeight = 400;
    bool showWindowAtStartup = false;

    void FromJson(const Json::Value& value);
    void ToJson(Json::Value& value) const;
};

// The settings both audio pages have, each with defaults of its own.
struct AudioCaptureConf {
    float gain = 1.0f;  // 0.1..5.0
    bool autoStart = false;
    unsigned maxBrightness = 20;     // 2..255
    unsigned updateIntervalMs = 25;  // 15..100
    int meterFloorDb = -40;          // -80..-10
    bool peakDetect = true;
    unsigned smoothingPct = 0;  // 0..95
    std::string audioDeviceId;  // empty = the default endpoint
    bool audioInput = false;

    void SharedFromJson(const Json::Value& value);
    void SharedToJson(Json::Value& value) const;
};

struct AudioVisualisationConf : AudioCaptureConf {
    AudioVisualisationConf() { gain = 1.5f; }

    bool stereoSeparate = false;
    unsigned stereoDirection = 0;  // 0..2

    void FromJson(const Json::Value& value);
    void ToJson(Json::Value& value) const;
};

struct SpectrumAnalyzerConf : AudioCaptureConf {
    SpectrumAnalyzerConf() {
        gain = 2.0f;
        meterFloorDb = -50;
        smoothingPct = 30;
    }

    unsigned ledsPerBand = 8;    // 1..128
    unsigned minFreqHz = 40;     // 20..20000, below maxFreqHz
    unsigned maxFreqHz = 16000;  // 20..20000
    bool alternateDirection = false;

    void FromJson(const Json::Value& value);
    void ToJson(Json::Value& value) const;
};

// Everything the program keeps between runs, as one plain value.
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
        unsigned ledCount = 8;                   // 0..1024
        std::vector<Ws2812Color> manualControl;  // always ledCount colours after a read
        bool manualControlApplyImmediately = true;
        bool turnOffOnClose = true;
        // The power budget: frames that would draw more than the supply gives are dimmed.
        bool powerLimitEnabled = false;
        unsigned supplyMilliamps = 2000;    // 100..100000
        unsigned milliampsPerChannel = 20;  // 1..60, one channel at full brightness
        unsigned idleMilliampsPerLed = 1;   // 0..10
        // The idle line between frames that makes the strip show a frame.
        unsigned latchGapUs = 300;  // 50..5000
    };

    FrmMain frmMain;
    LogConf logging;
    SerialPort serialPort;
    WS2812 ws2812;
    AudioVisualisationConf audioVisualisation;
    SpectrumAnalyzerConf spectrumAnalyzer;

    // The object changes only on kLoadOk or kLoadFromBackup. `problem`, when given, receives
    // what was wrong with the file itself ("" when it loaded).
    LoadStatus Read(const std::string& path, std::string* problem = nullptr);
    // The previous file is kept as path + ".bak". `failure`, when given, receives why a save
    // failed.
    SaveStatus Write(const std::string& path, std::string* failure = nullptr) const;
    void FromJson(const Json::Value& root);
    void ToJson(Json::Value& root) const;
};

// The window-size bounds depend on the primary screen, which only the GUI knows; the program
// installs a function that reports it. Without one the sizes have no upper bound.
struct ScreenSize {
    int width = 0;
    int height = 0;
};
using ScreenSizeFunction = ScreenSize (*)();
void SetScreenSizeFunction(ScreenSizeFunction function);
