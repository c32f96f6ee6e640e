#pragma once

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
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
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
#include "app/PageList.h"
#include "app/SettingsDialog.h"
#include "ledout/PortList.h"
#include "log/Log.h"
#include "settings/Settings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

inline Json::Value AsJson(const Settings& settings) {
    Json::Value root;
    settings.ToJson(root);
    return root;
}

// The defaults as a read of the settings file leaves them: one colour per LED.
inline Settings Defaults() {
    Settings s;
    s.ws2812.manualControl.resize(s.ws2812.ledCount);
    return s;
}

// Settings where every field differs from its default, so that a control wired to the wrong
// field or a value lost on the way shows up.
inline Settings UnusualSettings() {
    Settings s;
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
    s.serialPort = {"ttyACM3", 115200, "E", 8, 2, false, false};
    s.ws2812.ledCount = 3;
    s.ws2812.manualControl = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    s.ws2812.manualControlApplyImmediately = false;
    s.ws2812.turnOffOnClose = false;
    s.ws2812.powerLimitEnabled = true;
    s.ws2812.supplyMilliamps = 4000;
    s.ws2812.milliampsPerChannel = 12;
    s.ws2812.idleMilliampsPerLed = 0;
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

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        fs::create_directories(temp / "sys/class/tty");
        previousSysfsRoot = ComPort::SysfsRoot();
        ComPort::SetSysfsRoot(temp / "sys");

        dialog = std::make_unique<SettingsDialog>(log, ports);
        dialog->askYesNo = [this](QWidget* parent, const QString& title, const QString& text) {
            EXPECT_EQ(parent, dialog.get());
            titles.push_back(title);
            questions.push_back(text);
            return answerYes;
        };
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
        if (page != nullptr) root = dialog->findChild<QWidget*>(page);
        T* widget = root != nullptr ? root->findChild<T*>(name) : nullptr;
        if (widget == nullptr) {
            throw std::runtime_error(std::string("no widget ") + name + " in " +
                                     (page != nullptr ? page : "the dialog"));
        }
        return widget;
    }

    void Show() { dialog->show(); }
    void Apply() {
        W<QPushButton>("btnApply")->click();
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
        const fs::path device = fs::path(temp / "sys/devices/usb1") / name;
        fs::create_directories(device);
        const fs::path tty = fs::path(temp / "sys/class/tty") / name;
        fs::create_directories(tty);
        fs::create_directory_symlink(fs::relative(device, tty), tty / "device");
    }

    static constexpr const char* kVu = "tsAudioVisualisation";
    static constexpr const char* kSpectrum = "tsSpectrumAnalyzer";

    TempDir temp;
    std::string previousSysfsRoot;
    Settings target;
    Logger log;  // before the dialog, which prints to it
    ComPort::PortList ports;
    std::unique_ptr<SettingsDialog> dialog;
    bool answerYes = false;
    std::vector<QString> titles;
    std::vector<QString> questions;
};
