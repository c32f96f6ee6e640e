// The program with a power budget: frames of the pages leave the port scaled to the supply, the
// port label and the log say so, and the black frame at close is sent as it is.

#include <cstdint>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "AppFixture.h"
#include "app/SettingsDialog.h"
#include "pages/OneForAllPage.h"
#include "support/PtyPair.h"
#include "support/Ws2812LineDecoder.h"

namespace {

constexpr unsigned kLeds = 300;
constexpr char kLimitedText[] = "power limited: 18.3 A asked, 4.0 A allowed";
constexpr char kLimitedLine[] = "WS2812: power limited: 18.3 A asked, 4.0 A allowed\n";
constexpr char kEndedLine[] = "WS2812: power no longer limited\n";

class PowerLimitProgramTest : public AppTest {
protected:
    // 300 LEDs on a 5 V 4 A supply, the One for all page in front.
    void StartWithBudget(bool enabled, unsigned supplyMilliamps = 4000) {
        Settings settings;
        settings.serialPort.name = adapter.SlavePath();
        settings.ws2812.ledCount = kLeds;
        settings.ws2812.powerLimitEnabled = enabled;
        settings.ws2812.supplyMilliamps = supplyMilliamps;
        settings.frmMain.activeTabIndex = 2;
        WriteSettingsFile(settings);
        StartAndTick();
        ASSERT_TRUE(Port().IsOpen());
        adapter.ReadUntilQuiet(50);  // whatever a page may have sent so far
        // One frame per click: a frame per slider step would fill the pseudo-terminal.
        OnePage<QCheckBox>("chbApplyImmediately")->setChecked(false);
    }

    // A control of the One for all page; the manual control page has a "writeButton" too.
    template <typename T>
    T* OnePage(const char* name) {
        T* widget = forms->oneForAllPage->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Sets the One for all colour, writes it and returns what the strip received.
    std::vector<Ws2812Color> WriteOneForAll(int red, int green, int blue) {
        OnePage<QSlider>("trbarRed")->setValue(red);
        OnePage<QSlider>("trbarGreen")->setValue(green);
        OnePage<QSlider>("trbarBlue")->setValue(blue);
        OnePage<QPushButton>("btnWrite")->click();
        return Received(kLeds);
    }

    std::vector<Ws2812Color> Received(unsigned leds) {
        const Ws2812DecodeResult received = DecodeWs2812Line(adapter.Read(leds * 8, 2000));
        EXPECT_EQ(received.error, "");
        return received.leds;
    }

    std::string PortOpenedText() { return adapter.SlavePath() + " opened, 2000000 bps"; }

    PtyPair adapter;
};

TEST_F(PowerLimitProgramTest, OverBudgetFramesLeaveScaledAndTheLabelAndLogSaySo) {
    StartWithBudget(true);
    ASSERT_EQ(PortLabel()->text().toStdString(), PortOpenedText());

    // 300 x 60 mA + 300 x 1 mA = 18.3 A; the channels get 3.7 A: 255 x 3700 / 18000 = 52.4.
    EXPECT_EQ(WriteOneForAll(255, 255, 255), std::vector<Ws2812Color>(kLeds, {52, 52, 52}));
    EXPECT_EQ(PortLabel()->text().toStdString(), kLimitedText);
    EXPECT_TRUE(HasNormalColour(PortLabel()));
    EXPECT_EQ(LogCount(kLimitedLine), 1);

    // One factor for all channels: 3700 mA of the 9011.8 mA asked by the channels, 0.41.
    EXPECT_EQ(WriteOneForAll(255, 128, 0), std::vector<Ws2812Color>(kLeds, {104, 52, 0}));
    EXPECT_EQ(LogCount(kLimitedLine), 1);  // still the same period of limiting
    EXPECT_EQ(LogCount(kEndedLine), 0);

    // Within the budget again: sent as set, the port's state comes back.
    EXPECT_EQ(WriteOneForAll(20, 20, 20), std::vector<Ws2812Color>(kLeds, {20, 20, 20}));
    EXPECT_EQ(PortLabel()->text().toStdString(), PortOpenedText());
    EXPECT_EQ(LogCount(kEndedLine), 1);
}

TEST_F(PowerLimitProgramTest, WithoutABudgetFramesLeaveAsTheyAre) {
    StartWithBudget(false);
    EXPECT_EQ(WriteOneForAll(255, 255, 255), std::vector<Ws2812Color>(kLeds, {255, 255, 255}));
    EXPECT_EQ(PortLabel()->text().toStdString(), PortOpenedText());
    for (const std::string& line : log->Lines()) {
        EXPECT_EQ(line.find("power"), std::string::npos) << line;
    }
}

// Even a budget that 300 dark LEDs exceed leaves the turn-off frame whole.
TEST_F(PowerLimitProgramTest, BlackFrameAtCloseIsNeverLimited) {
    StartWithBudget(true, 100);
    EXPECT_EQ(WriteOneForAll(255, 255, 255), std::vector<Ws2812Color>(kLeds));
    Main().close();
    EXPECT_EQ(Received(kLeds), std::vector<Ws2812Color>(kLeds));
    EXPECT_TRUE(adapter.ReadUntilQuiet(100).empty());
}

// The budget set in the settings dialog holds from the next frame on; the dialog shows the
// estimate of the frame written last.
TEST_F(PowerLimitProgramTest, BudgetAppliedInTheSettingsDialogHoldsForTheNextFrame) {
    StartWithBudget(false);
    EXPECT_EQ(WriteOneForAll(255, 255, 255), std::vector<Ws2812Color>(kLeds, {255, 255, 255}));

    QString estimate;
    QTimer::singleShot(0, [&] {
        SettingsDialog* dialog = forms->settingsDialog.get();
        ASSERT_TRUE(dialog->isVisible());
        estimate = dialog->findChild<QLabel*>("lblPowerEstimate")->text();
        dialog->findChild<QCheckBox*>("chbPowerLimitEnabled")->setChecked(true);
        dialog->findChild<QAbstractButton*>("btnApply")->click();
    });
    Main().ShowSettingsDialog();
    EXPECT_EQ(estimate.toStdString(),
              "Last frame: 18.3 A estimated for 300 LEDs, over the 4.0 A supply");
    EXPECT_TRUE(appSettings.ws2812.powerLimitEnabled);

    OnePage<QPushButton>("btnWrite")->click();
    EXPECT_EQ(Received(kLeds), std::vector<Ws2812Color>(kLeds, {52, 52, 52}));
    EXPECT_EQ(PortLabel()->text().toStdString(), kLimitedText);
}

}  // namespace
