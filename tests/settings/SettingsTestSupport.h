#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/JsonFile.h"
#include "settings/Settings.h"

// A primary screen of 1920 x 1080.
inline constexpr ScreenSize kFullHdScreen{1920, 1080};

// Settings read from a document text over the defaults.
inline Settings SettingsFromText(const std::string& text,
                                 std::optional<ScreenSize> screen = std::nullopt) {
    Json::Value root;
    EXPECT_EQ(ParseJsonText(text, root), kLoadOk) << text;
    Settings settings;
    settings.FromJson(root, screen);
    return settings;
}

inline std::string DocumentText(const Settings& settings) {
    Json::Value root;
    settings.ToJson(root);
    return StyledJsonText(root);
}

// Field by field, so that a field missing from both writing and reading is still caught.
inline void ExpectSameSettings(const Settings& a, const Settings& b) {
    EXPECT_EQ(a.frmMain.positionX, b.frmMain.positionX);
    EXPECT_EQ(a.frmMain.positionY, b.frmMain.positionY);
    EXPECT_EQ(a.frmMain.height, b.frmMain.height);
    EXPECT_EQ(a.frmMain.width, b.frmMain.width);
    EXPECT_EQ(a.frmMain.maximized, b.frmMain.maximized);
    EXPECT_EQ(a.frmMain.alwaysOnTop, b.frmMain.alwaysOnTop);
    EXPECT_EQ(a.frmMain.activeTabIndex, b.frmMain.activeTabIndex);
    EXPECT_EQ(a.frmMain.startMinimizedToTray, b.frmMain.startMinimizedToTray);
    EXPECT_EQ(a.frmMain.autostart, b.frmMain.autostart);

    EXPECT_EQ(a.logging.logToFile, b.logging.logToFile);
    EXPECT_EQ(a.logging.flush, b.logging.flush);
    EXPECT_EQ(a.logging.maxFileSize, b.logging.maxFileSize);
    EXPECT_EQ(a.logging.timestamps, b.logging.timestamps);
    EXPECT_EQ(a.logging.logRotate, b.logging.logRotate);
    EXPECT_EQ(a.logging.maxUiLogLines, b.logging.maxUiLogLines);
    EXPECT_EQ(a.logging.consoleFont.name, b.logging.consoleFont.name);
    EXPECT_EQ(a.logging.consoleFont.size, b.logging.consoleFont.size);
    EXPECT_EQ(a.logging.consoleFont.style, b.logging.consoleFont.style);
    EXPECT_EQ(a.logging.windowWidth, b.logging.windowWidth);
    EXPECT_EQ(a.logging.windowHeight, b.logging.windowHeight);
    EXPECT_EQ(a.logging.showWindowAtStartup, b.logging.showWindowAtStartup);

    EXPECT_EQ(a.serialPort.name, b.serialPort.name);
    EXPECT_EQ(a.serialPort.baud, b.serialPort.baud);
    EXPECT_EQ(a.serialPort.parity, b.serialPort.parity);
    EXPECT_EQ(a.serialPort.data_bit, b.serialPort.data_bit);
    EXPECT_EQ(a.serialPort.stop_bit, b.serialPort.stop_bit);
    EXPECT_EQ(a.serialPort.openAtStartup, b.serialPort.openAtStartup);
    EXPECT_EQ(a.serialPort.autoReinit, b.serialPort.autoReinit);

    EXPECT_EQ(a.ws2812.ledCount, b.ws2812.ledCount);
    EXPECT_EQ(a.ws2812.manualControl, b.ws2812.manualControl);
    EXPECT_EQ(a.ws2812.manualControlApplyImmediately, b.ws2812.manualControlApplyImmediately);
    EXPECT_EQ(a.ws2812.turnOffOnClose, b.ws2812.turnOffOnClose);
    EXPECT_EQ(a.ws2812.powerLimitEnabled, b.ws2812.powerLimitEnabled);
    EXPECT_EQ(a.ws2812.supplyMilliamps, b.ws2812.supplyMilliamps);
    EXPECT_EQ(a.ws2812.milliampsPerChannel, b.ws2812.milliampsPerChannel);
    EXPECT_EQ(a.ws2812.idleMilliampsPerLed, b.ws2812.idleMilliampsPerLed);

    const AudioVisualisationConf& va = a.audioVisualisation;
    const AudioVisualisationConf& vb = b.audioVisualisation;
    EXPECT_EQ(va.gain, vb.gain);
    EXPECT_EQ(va.stereoSeparate, vb.stereoSeparate);
    EXPECT_EQ(va.stereoDirection, vb.stereoDirection);
    EXPECT_EQ(va.autoStart, vb.autoStart);
    EXPECT_EQ(va.maxBrightness, vb.maxBrightness);
    EXPECT_EQ(va.updateIntervalMs, vb.updateIntervalMs);
    EXPECT_EQ(va.meterFloorDb, vb.meterFloorDb);
    EXPECT_EQ(va.peakDetect, vb.peakDetect);
    EXPECT_EQ(va.smoothingPct, vb.smoothingPct);
    EXPECT_EQ(va.audioDeviceId, vb.audioDeviceId);
    EXPECT_EQ(va.audioInput, vb.audioInput);

    const SpectrumAnalyzerConf& sa = a.spectrumAnalyzer;
    const SpectrumAnalyzerConf& sb = b.spectrumAnalyzer;
    EXPECT_EQ(sa.gain, sb.gain);
    EXPECT_EQ(sa.autoStart, sb.autoStart);
    EXPECT_EQ(sa.maxBrightness, sb.maxBrightness);
    EXPECT_EQ(sa.updateIntervalMs, sb.updateIntervalMs);
    EXPECT_EQ(sa.meterFloorDb, sb.meterFloorDb);
    EXPECT_EQ(sa.peakDetect, sb.peakDetect);
    EXPECT_EQ(sa.smoothingPct, sb.smoothingPct);
    EXPECT_EQ(sa.ledsPerBand, sb.ledsPerBand);
    EXPECT_EQ(sa.minFreqHz, sb.minFreqHz);
    EXPECT_EQ(sa.maxFreqHz, sb.maxFreqHz);
    EXPECT_EQ(sa.alternateDirection, sb.alternateDirection);
    EXPECT_EQ(sa.audioDeviceId, sb.audioDeviceId);
    EXPECT_EQ(sa.audioInput, sb.audioInput);
}

// Every field away from its default (and inside its range).
inline Settings CustomSettings() {
    Settings s;
    s.frmMain = {-15, 2000, 777, 1333, true, true, 3, true, true};
    s.logging.logToFile = true;
    s.logging.flush = true;
    s.logging.maxFileSize = 0;
    s.logging.timestamps = false;
    s.logging.logRotate = 5;
    s.logging.maxUiLogLines = 100;
    s.logging.consoleFont.name = "DejaVu Sans Mono \xC3\xA4";
    s.logging.consoleFont.size = 72;
    s.logging.consoleFont.style = FontConf::kBold | FontConf::kUnderline;
    s.logging.windowWidth = 4000000000u;
    s.logging.windowHeight = 0;
    s.logging.showWindowAtStartup = true;
    s.serialPort = {"/dev/serial/by-id/usb-\"quoted\"\\x", -9600, "E", 8, 2, false, false};
    s.ws2812.ledCount = 3;
    s.ws2812.manualControl = {{255, 0, 1}, {16, 32, 64}, {0, 0, 0}};
    s.ws2812.manualControlApplyImmediately = false;
    s.ws2812.turnOffOnClose = false;
    s.ws2812.powerLimitEnabled = true;
    s.ws2812.supplyMilliamps = 100000;
    s.ws2812.milliampsPerChannel = 60;
    s.ws2812.idleMilliampsPerLed = 0;
    s.audioVisualisation.gain = 0.3f;
    s.audioVisualisation.stereoSeparate = true;
    s.audioVisualisation.stereoDirection = 2;
    s.audioVisualisation.autoStart = true;
    s.audioVisualisation.maxBrightness = 255;
    s.audioVisualisation.updateIntervalMs = 15;
    s.audioVisualisation.meterFloorDb = -80;
    s.audioVisualisation.peakDetect = false;
    s.audioVisualisation.smoothingPct = 95;
    s.audioVisualisation.audioDeviceId = "alsa_output.pci-0000_00_1f.3.analog-stereo";
    s.audioVisualisation.audioInput = true;
    s.spectrumAnalyzer.gain = 4.7f;
    s.spectrumAnalyzer.autoStart = true;
    s.spectrumAnalyzer.maxBrightness = 2;
    s.spectrumAnalyzer.updateIntervalMs = 100;
    s.spectrumAnalyzer.meterFloorDb = -10;
    s.spectrumAnalyzer.peakDetect = false;
    s.spectrumAnalyzer.smoothingPct = 0;
    s.spectrumAnalyzer.ledsPerBand = 128;
    s.spectrumAnalyzer.minFreqHz = 20;
    s.spectrumAnalyzer.maxFreqHz = 20000;
    s.spectrumAnalyzer.alternateDirection = true;
    s.spectrumAnalyzer.audioDeviceId = "mic\n";
    s.spectrumAnalyzer.audioInput = true;
    return s;
}
