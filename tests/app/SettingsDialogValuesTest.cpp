// Values carried between the settings and the dialog's controls, and the checks on the way.

#include "SettingsDialogFixture.h"

namespace {

// The lambda handed to ApplyWith is where a test makes its edits; an empty one checks that every
// setting survives a show-and-apply round trip unchanged.
TEST_F(SettingsDialogTest, ApplyWithoutEditsKeepsEverySetting) {
    const Settings before = UnusualSettings();
    // The registration agrees with the setting, so no question interrupts.
    const Settings after = ApplyWith(before, [] {});
    // AsJson compares every serialised field at once, so any setting that the controls lose or
    // alter on the way shows up as a difference.
    EXPECT_EQ(AsJson(after), AsJson(before));
    EXPECT_TRUE(questions.empty());
}

// Each expectation reads one control right after Show, checking that the target's values reach the
// widgets; the stereo direction is checked by index rather than by text.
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
    // The maximum log file size appears as a plain byte count in the combo box's edit text.
    EXPECT_EQ(W<QComboBox>("cbLogMaxFileSize")->currentText(), "2097152");
    EXPECT_EQ(W<QComboBox>("cbLogRotate")->currentText(), "4");
    EXPECT_EQ(W<QComboBox>("cmbMaxUiLogLines")->currentText(), "2000");
    EXPECT_EQ(W<QComboBox>("cbStereoDirection")->currentIndex(), 2);
    EXPECT_EQ(W<QLineEdit>("edLedsPerBand")->text(), "16");
    EXPECT_EQ(W<QLineEdit>("edMinFreq")->text(), "100");
    EXPECT_EQ(W<QLineEdit>("edMaxFreq")->text(), "9000");
    EXPECT_EQ(W<QSlider>("trbarMeterFloor", kSpectrum)->value(), -20);
    EXPECT_EQ(W<QSlider>("trbarMaxBrightness", kVu)->value(), 200);

    // The font's style bits come back as separate bold, italic and underline flags on the line
    // edit's QFont.
    const QFont font = W<QLineEdit>("edLoggingConsoleFont")->font();
    EXPECT_EQ(font.family(), "DejaVu Sans Mono");
    EXPECT_EQ(font.pointSize(), 13);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.underline());
}

// Each case pairs a page and a checkbox name with an accessor returning a reference to the field,
// so one lambda both reads the start value and writes the expected flipped value.
TEST_F(SettingsDialogTest, EachCheckBoxSavesIntoItsOwnSetting) {
    struct Case {
        const char* page;
        const char* name;
        std::function<bool&(Settings&)> field;
    };
    // chbAutoStart and chbPeakDetect exist on both the VU and spectrum pages, so the page name is
    // needed to find the right widget.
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
        {"tsSerialPort", "chbPowerLimitEnabled",
         [](Settings& s) -> bool& { return s.ws2812.powerLimitEnabled; }},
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
    // Each case starts from Defaults, confirms that the box shows the stored value, and clicks it
    // once to invert it.
    for (const Case& c : cases) {
        Settings start = Defaults();
        const Settings after = ApplyWith(start, [&] {
            auto* box = W<QCheckBox>(c.name, c.page);
            EXPECT_EQ(box->isChecked(), c.field(start)) << c.page << "/" << c.name;
            box->click();
        });
        // Only the named field is flipped in the expected copy, so the JSON comparison also proves
        // that the click touched no other setting.
        Settings expected = start;
        c.field(expected) = !c.field(start);
        EXPECT_EQ(AsJson(after), AsJson(expected)) << c.page << "/" << c.name;
    }
}

// Gain sliders store tenths: position 37 saves 3.7 and position 4 saves 0.4. The other sliders
// save their position as it stands, negative meter floors included.
TEST_F(SettingsDialogTest, EachSliderSavesIntoItsOwnSetting) {
    struct Case {
        const char* page;
        const char* name;
        int position;
        std::function<void(Settings&)> expect;
    };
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

// Starting from 8 LEDs, a rejected entry keeps 8: zero, 1025, text, empty or negative. "$400" is
// read as hex 1024 and accepted, and leading spaces are allowed.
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
        // The eight stored colours let the size check show whether the manual colour list was
        // resized to the accepted count or left alone.
        start.ws2812.manualControl.assign(8, Ws2812Color{9, 9, 9});
        const Settings after =
            ApplyWith(start, [&] { W<QComboBox>("cbLedCount")->setEditText(c.typed); });
        EXPECT_EQ(after.ws2812.ledCount, c.expected) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(after.ws2812.manualControl.size(), c.expected) << "typed \"" << c.typed << "\"";
    }
}

// Growing from 8 to 12 keeps the first eight colours and adds default ones; cutting to 3 keeps the
// first three. A cancelled edit changes neither the count nor the list.
TEST_F(SettingsDialogTest, ManualColoursFollowTheLedCountOnApplyOnly) {
    Settings start;
    start.ws2812.ledCount = 8;
    // Each colour's first channel is its index, so any reordering after the resize would show.
    for (std::uint8_t i = 0; i < 8; ++i) start.ws2812.manualControl.push_back({i, 100, 200});

    Settings grown = ApplyWith(start, [&] { W<QComboBox>("cbLedCount")->setEditText("12"); });
    ASSERT_EQ(grown.ws2812.manualControl.size(), 12u);
    for (std::uint8_t i = 0; i < 8; ++i) {
        EXPECT_EQ(grown.ws2812.manualControl[i], (Ws2812Color{i, 100, 200}));
    }
    for (std::size_t i = 8; i < 12; ++i) EXPECT_EQ(grown.ws2812.manualControl[i], Ws2812Color{});

    // Index 2 still holds {2, 100, 200}, so cutting drops only the tail.
    Settings cut = ApplyWith(start, [&] { W<QComboBox>("cbLedCount")->setEditText("3"); });
    ASSERT_EQ(cut.ws2812.manualControl.size(), 3u);
    EXPECT_EQ(cut.ws2812.manualControl[2], (Ws2812Color{2, 100, 200}));

    // This part runs without ApplyWith, to show that Cancel leaves the target at 8 LEDs and 8
    // colours.
    target = start;
    Show();
    W<QComboBox>("cbLedCount")->setEditText("12");
    Cancel();
    EXPECT_EQ(target.ws2812.ledCount, 8u);
    EXPECT_EQ(target.ws2812.manualControl.size(), 8u);
}

// Any integer is taken, even -5, and "$10" is read as hex 16. Text, an empty entry and
// 99999999999, which is beyond int, keep the previous value: 2000000 in a default Settings.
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

// The two frequencies are accepted together or not at all. 20 to 20000 is the allowed span, the
// minimum must be below the maximum, and a bad entry in either box keeps the previous 40/16000.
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

// Leds per band must lie between 1 and 128; zero, 129, text or an empty entry keep the default 8.
TEST_F(SettingsDialogTest, LedsPerBandOutsideOneTo128IsIgnored) {
    struct Case {
        const char* typed;
        unsigned expected;
    };
    const Case cases[] = {{"0", 8}, {"129", 8}, {"x", 8}, {"", 8}, {"1", 1}, {"128", 128}};
    for (const Case& c : cases) {
        const Settings after =
            ApplyWith(Settings{}, [&] { W<QLineEdit>("edLedsPerBand")->setText(c.typed); });
        EXPECT_EQ(after.spectrumAnalyzer.ledsPerBand, c.expected) << "typed \"" << c.typed << "\"";
    }
}

// Numbers outside 0 to 1048576000 are replaced by 10485760, even though the start is 5242880.
// Non-numeric text, such as "abc", keeps the previous 5242880. Zero is accepted.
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

// A stored line count is shown as the next list entry at or above it: 150 gives 200 and 5001 gives
// 10000. A count above the largest entry, such as 20000, falls back to 10000.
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
        // Applying saves the entry that is shown, not the stored number, so 150 comes back as 200.
        EXPECT_EQ(after.logging.maxUiLogLines, std::stoul(c.shown)) << c.stored;
    }
}

TEST_F(SettingsDialogTest, LogRotateIsTheSelectedIndex) {
    Settings start;
    start.logging.logRotate = 2;
    // The stored count 2 selects index 2, and choosing index 5 saves 5.
    Settings after = ApplyWith(start, [&] {
        EXPECT_EQ(W<QComboBox>("cbLogRotate")->currentIndex(), 2);
        W<QComboBox>("cbLogRotate")->setCurrentIndex(5);
    });
    EXPECT_EQ(after.logging.logRotate, 5u);

    // A count the list cannot show selects nothing and must not turn into a huge number.
    start.logging.logRotate = 9;
    after = ApplyWith(start, [] {});
    EXPECT_EQ(after.logging.logRotate, 9u);
}

// The slider position is the gain times ten, rounded to the nearest step and held within 1 to 50:
// 0.14 gives 1, 0.15 gives 2, 0 and NaN give 1, and 1e30 gives 50. The label shows the position as
// one decimal followed by "x".
TEST_F(SettingsDialogTest, GainPositionsAndLabels) {
    struct Case {
        float stored;
        int position;
        const char* label;
        // The saved gain is the position divided by ten, so 0.14 comes back as 0.1 once applied.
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
    // Both pages are loaded with the same stored gain, and each page's slider and label are
    // checked against the same case.
    for (const char* page : {kVu, kSpectrum}) {
        for (const Case& c : cases) {
            Settings start;
            start.audioVisualisation.gain = c.stored;
            start.spectrumAnalyzer.gain = c.stored;
            const Settings after = ApplyWith(start, [&] {
                EXPECT_EQ(W<QSlider>("trbarGain", page)->value(), c.position) << page << c.stored;
                EXPECT_EQ(W<QLabel>("lblGainValue", page)->text(), c.label) << page << c.stored;
            });
            // The page is one of the two constants, so comparing the pointer with kVu picks the
            // gain field that belongs to that page.
            const float saved =
                page == kVu ? after.audioVisualisation.gain : after.spectrumAnalyzer.gain;
            EXPECT_EQ(saved, c.saved) << page << " " << c.stored;
        }
    }
}

// Each label is updated as its slider moves. The update interval label adds the rate, 1000 divided
// by the milliseconds and cut to a whole number: 15 ms gives ~66 Hz, 25 ms gives ~40 Hz.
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
            // Skipping the five characters of "trbar" turns trbarGain into lblGainValue.
            const std::string label = "lbl" + std::string(c.slider + 5) + "Value";
            EXPECT_EQ(W<QLabel>(label.c_str(), page)->text(), c.label) << page << "/" << label;
        }
    }
    // Each slider keeps the position of its last case, so applying saves brightness 255, smoothing
    // 0, a floor of -80 and an interval of 100 on both pages.
    Apply();
    EXPECT_EQ(target.audioVisualisation.maxBrightness, 255u);
    EXPECT_EQ(target.spectrumAnalyzer.smoothingPct, 0u);
    EXPECT_EQ(target.spectrumAnalyzer.meterFloorDb, -80);
    EXPECT_EQ(target.audioVisualisation.updateIntervalMs, 100u);
}

// Out-of-range values are clamped when loaded into the sliders: brightness 1000 becomes 255, an
// interval of 4000000000 becomes 100 and a floor of -200 becomes -80. The labels are refreshed
// from the clamped positions.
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
        EXPECT_EQ(W<QLabel>("lblMeterFloorValue", kSpectrum)->text(), "-50 dB");
    });
    // The apply inside ApplyWith writes the clamped values back into the target, so it never keeps
    // the out-of-range numbers.
    EXPECT_EQ(target.audioVisualisation.maxBrightness, 255u);
    EXPECT_EQ(target.audioVisualisation.updateIntervalMs, 100u);
    EXPECT_EQ(target.audioVisualisation.meterFloorDb, -80);
}

// The direction box is disabled while separate stereo is off, yet a change made to it is still
// saved.
TEST_F(SettingsDialogTest, StereoDirectionIsSavedEvenWhileDisabled) {
    Settings start;
    start.audioVisualisation.stereoSeparate = false;
    start.audioVisualisation.stereoDirection = 1;
    const Settings after = ApplyWith(start, [&] {
        auto* direction = W<QComboBox>("cbStereoDirection");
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
    // Each click of the separate box toggles whether the direction box is enabled; the third click
    // leaves it checked, and Apply saves that.
    separate->click();
    EXPECT_TRUE(direction->isEnabled());
    separate->click();
    EXPECT_FALSE(direction->isEnabled());
    separate->click();
    Apply();
    EXPECT_TRUE(target.audioVisualisation.stereoSeparate);
}

// A click changes only the dialog's working copy. Cancel discards it, the next Show reads the
// unchecked target again, and only Apply copies the change into the target.
TEST_F(SettingsDialogTest, AlwaysOnTopReachesTheTargetOnlyThroughApply) {
    target.frmMain.alwaysOnTop = false;
    Show();
    W<QCheckBox>("chbAlwaysOnTop")->click();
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
    // The loop keeps the last family that lists a "Bold" style; without one, the test is skipped.
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::styles(family).contains("Bold")) chosen = family;
    }
    if (chosen.isEmpty()) GTEST_SKIP() << "no installed font family has a bold face";

    // The font dialog runs modally; answer it from inside its own event loop.
    auto answerFontDialog = [&](bool accept) {
        // The font dialog blocks inside click(), so the answer is queued beforehand with a
        // zero-delay timer and runs inside the modal loop. accept is captured by value because
        // answerFontDialog has returned by the time the timer fires.
        QTimer::singleShot(0, dialog.get(), [&, accept] {
            auto* fontDialog = W<QFontDialog>("fontDialog");
            ASSERT_TRUE(fontDialog->isVisible());
            QFont font(chosen);
            font.setPointSize(15);
            font.setBold(true);
            font.setUnderline(true);
            fontDialog->setCurrentFont(font);
            // Accepting hands the chosen font back to the settings dialog, while rejecting must
            // leave the previous font in place.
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
    // After the rejected dialog, both the working copy and the line edit still hold the font that
    // was set before.
    EXPECT_EQ(dialog->working.logging.consoleFont.name, "Courier New");
    EXPECT_EQ(W<QLineEdit>("edLoggingConsoleFont")->font().family(), "Courier New");

    answerFontDialog(true);
    W<QPushButton>("btnLoggingConsoleFontSelect")->click();
    const FontConf& picked = dialog->working.logging.consoleFont;
    EXPECT_EQ(picked.name, chosen.toStdString());
    EXPECT_EQ(picked.size, 15);
    // Bold and underline were set on the chosen font and italic was not, so the saved style is
    // exactly those two bits.
    EXPECT_EQ(picked.style, FontConf::kBold | FontConf::kUnderline);
    const QFont shown = W<QLineEdit>("edLoggingConsoleFont")->font();
    EXPECT_EQ(shown.family(), chosen);
    EXPECT_EQ(shown.pointSize(), 15);
    EXPECT_TRUE(shown.bold());
    // The picked font lives only in the working copy until Apply.
    EXPECT_EQ(target.logging.consoleFont.name, "Courier New");

    // Abandoned with Cancel, the font does not come back at the next showing.
    Cancel();
    EXPECT_EQ(target.logging.consoleFont.name, "Courier New");
    // After Cancel, showing the dialog again reads the target, so the abandoned pick is gone. A
    // second accepted pick followed by Apply does reach the target.
    Show();
    EXPECT_EQ(W<QLineEdit>("edLoggingConsoleFont")->font().family(), "Courier New");
    answerFontDialog(true);
    W<QPushButton>("btnLoggingConsoleFontSelect")->click();
    Apply();
    EXPECT_EQ(target.logging.consoleFont.name, chosen.toStdString());
    EXPECT_EQ(target.logging.consoleFont.size, 15);
}

}  // namespace
