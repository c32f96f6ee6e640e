// Closing the settings dialog without applying, and what the next showing starts from.

#include "SettingsDialogFixture.h"

namespace {

// Every field of `before` differs from its default, so any field written back on leaving would
// change the JSON.
TEST_F(SettingsDialogTest, CancelAndEscapeKeepTheTarget) {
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
        {"Escape on the page list",
         [&] { QTest::keyClick(W<QListWidget>("pageList"), Qt::Key_Escape); }},
    };
    // Each way restores `target` and repeats the same edits, so one way's outcome cannot mask
    // another's.
    for (const auto& [way, leave] : ways) {
        target = before;
        Show();
        // The edits cover the serial, logging, general and both audio pages.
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
        // Comparing the JSON forms checks every serialised field in one expectation.
        EXPECT_EQ(AsJson(target), AsJson(before)) << way;
    }
}

// Edits dropped by Cancel must not reach the next showing, while a change made to `target` between
// showings must.
TEST_F(SettingsDialogTest, EachShowingStartsFromTheTarget) {
    target.ws2812.ledCount = 8;
    Show();
    W<QComboBox>("cbLedCount")->setEditText("20");
    W<QSlider>("trbarSmoothing", kVu)->setValue(50);
    Cancel();
    target.serialPort.name = "ttyUSB4";
    Show();
    EXPECT_EQ(W<QComboBox>("cbLedCount")->currentText(), "8");
    // 0 is what `target` holds for the VU smoothing, not the 50 set before Cancel.
    EXPECT_EQ(W<QSlider>("trbarSmoothing", kVu)->value(), 0);
    EXPECT_EQ(W<QComboBox>("cbSerialPorts")->currentText(), "ttyUSB4");
}

// Index 3 is the VU meter page in the page order; the dialog keeps its current page across Cancel
// and the next Show.
TEST_F(SettingsDialogTest, OpensOnThePageActiveWhenLastClosed) {
    Show();
    dialog->Pages().setCurrentPage(3);
    Cancel();
    Show();
    EXPECT_EQ(dialog->Pages().currentPage()->objectName(), "tsAudioVisualisation");
}

}  // namespace
