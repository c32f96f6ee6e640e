// What the settings dialog consists of: pages, captions, lists and slider ranges.

#include "SettingsDialogFixture.h"

namespace {

// Checked on a dialog never shown: object names, captions and the order of the pages by index.
TEST_F(SettingsDialogTest, WindowPagesAndButtons) {
    EXPECT_EQ(dialog->objectName(), "frmSettings");
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    EXPECT_EQ(W<QPushButton>("btnApply")->text(), "Apply");
    EXPECT_EQ(W<QPushButton>("btnCancel")->text(), "Cancel");

    const PageList& pages = dialog->Pages();
    const std::vector<std::pair<QString, QString>> expected = {
        {"tsGeneral", "General"},
        {"tsLogging", "Logging"},
        {"tsSerialPort", "Serial Port / WS2812"},
        {"tsAudioVisualisation", "Audio VU meter"},
        {"tsSpectrumAnalyzer", "Audio Spectrum Analyzer"},
    };
    // Asserted first, so the loop never indexes `expected` out of range.
    ASSERT_EQ(pages.count(), static_cast<int>(expected.size()));
    for (int i = 0; i < pages.count(); ++i) {
        EXPECT_EQ(pages.page(i)->objectName(), expected[i].first);
        EXPECT_EQ(pages.caption(i), expected[i].second);
    }
    // A new dialog opens on the first page.
    EXPECT_EQ(pages.currentPage()->objectName(), "tsGeneral");
}

// Resizable, opening at its design size or larger; choosing a caption in the list shows its
// page.
TEST_F(SettingsDialogTest, PagesAreListedAtTheSideOfAResizableDialog) {
    // Sizes are checked after Show; a minimum width below the maximum width means the user can
    // resize it, and 499 by 505 is the smallest size accepted.
    Show();
    EXPECT_LT(dialog->minimumSize().width(), dialog->maximumSize().width());
    EXPECT_GE(dialog->width(), 499);
    EXPECT_GE(dialog->height(), 505);
    auto* list = W<QListWidget>("pageList");
    // The list's right edge lies left of the pages' left edge, so the list sits at the side.
    EXPECT_LT(list->geometry().right(), W<QWidget>("pages")->geometry().left());
    // Row 2 shows the third page, so list rows and pages follow one order.
    list->setCurrentRow(2);
    EXPECT_EQ(dialog->Pages().currentPage()->objectName(), "tsSerialPort");
    EXPECT_TRUE(W<QWidget>("tsSerialPort")->isVisible());
    EXPECT_FALSE(W<QWidget>("tsGeneral")->isVisible());
}

// No fixture here: a dialog built with its own logger and port list starts with no target and with
// `working` equal to a default-constructed Settings, not Defaults(), whose manualControl is
// resized.
TEST(SettingsDialogLifetimeTest, StartsWithoutTargetOnDefaults) {
    {
        Logger log;
        ComPort::PortList ports;
        SettingsDialog dialog(log, ports);
        EXPECT_EQ(dialog.target, nullptr);
        EXPECT_EQ(AsJson(dialog.working), AsJson(Settings{}));
    }
}

// Looked up inside each page, since both audio pages reuse the same names.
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
    // Buttons and labels read their text through their own classes; a widget of any other kind
    // leaves `text` empty and fails.
    for (const Case& c : cases) {
        QWidget* widget = W<QWidget>(c.name, c.page);
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        EXPECT_EQ(text, c.text) << c.page << "/" << c.name;
    }
    // The font field shows a fixed sample string rather than the font's name.
    EXPECT_EQ(W<QLineEdit>("edLoggingConsoleFont")->text(), "abcABC 123 () [] <>,.");
    EXPECT_EQ(W<QLineEdit>("edLedsPerBand")->toolTip(), "LEDs per band (1-128)");
    // The low and high frequency fields share one tooltip.
    for (const char* name : {"edMinFreq", "edMaxFreq"}) {
        EXPECT_EQ(W<QLineEdit>(name)->toolTip(),
                  "Lowest band start / highest band end (20-20000 Hz)");
    }
}

// Item texts are compared in order, along with whether a value may be typed.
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
    for (const Case& c : cases) {
        auto* box = W<QComboBox>(c.name, c.page);
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(box->isEditable(), c.editable) << c.name;
    }
}

// Both audio pages carry the same sliders with the same ranges; only the meter floor caption
// differs between them.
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
    // The outer loop walks the two page names, so each slider is looked up within its own page.
    for (const char* page : {kVu, kSpectrum}) {
        for (const Case& c : cases) {
            auto* slider = W<QSlider>(c.name, page);
            EXPECT_EQ(slider->minimum(), c.minimum) << page << "/" << c.name;
            EXPECT_EQ(slider->maximum(), c.maximum) << page << "/" << c.name;
            EXPECT_EQ(slider->orientation(), Qt::Horizontal);
            // Drops the five-letter "trbar" prefix and adds "lbl": "trbarGain" gives "lblGain".
            const std::string label = "lbl" + std::string(c.name + 5);
            // The pointer comparison holds because `page` is taken from kVu itself in the loop.
            const char* caption = page == kVu && c.vuCaption != nullptr ? c.vuCaption : c.caption;
            EXPECT_EQ(W<QLabel>(label.c_str(), page)->text(), caption) << page << "/" << label;
        }
    }
}

}  // namespace
