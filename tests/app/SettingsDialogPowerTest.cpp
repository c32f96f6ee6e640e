// The Power group of the serial port / WS2812 page: its fields, the checks on Apply and the
// estimate for the last frame written.

#include "SettingsDialogFixture.h"

#include <QGroupBox>

namespace {

// The Power widgets are searched only inside this page, so a same-named widget elsewhere cannot
// satisfy the check.
constexpr const char* kSerial = "tsSerialPort";

TEST_F(SettingsDialogTest, PowerGroupSitsOnTheSerialPortPageWithItsFields) {
    auto* group = W<QGroupBox>("grpPower", kSerial);
    EXPECT_EQ(group->title(), "Power");
    const std::pair<const char*, const char*> captions[] = {
        {"lblSupplyMilliamps", "Supply current (100-100000 mA)"},
        {"lblMilliampsPerChannel", "Per channel at 255 (1-60 mA)"},
        {"lblIdleMilliampsPerLed", "Per LED when dark (0-10 mA)"},
    };
    for (const auto& [name, text] : captions) {
        EXPECT_EQ(W<QLabel>(name, "grpPower")->text(), text) << name;
    }
    EXPECT_EQ(W<QCheckBox>("chbPowerLimitEnabled", "grpPower")->text(),
              "Dim frames that would draw more than the supply");
    for (const char* name : {"edSupplyMilliamps", "edMilliampsPerChannel", "edIdleMilliampsPerLed",
                             "lblPowerEstimate"}) {
        // The lookup itself is the check; the widget is not used further.
        W<QWidget>(name, "grpPower");
    }
}

TEST_F(SettingsDialogTest, PowerFieldsShowTheTargetsBudget) {
    target = UnusualSettings();
    Show();
    EXPECT_TRUE(W<QCheckBox>("chbPowerLimitEnabled")->isChecked());
    EXPECT_EQ(W<QLineEdit>("edSupplyMilliamps")->text(), "4000");
    EXPECT_EQ(W<QLineEdit>("edMilliampsPerChannel")->text(), "12");
    EXPECT_EQ(W<QLineEdit>("edIdleMilliampsPerLed")->text(), "0");
}

// Each case starts from Defaults(), where supply is 2000, per channel 20 and idle 1, as the
// out-of-range rows show. A rejected number keeps that value; it is not clamped to the nearest
// bound.
TEST_F(SettingsDialogTest, TypedPowerNumbersOutsideTheirRangesKeepTheStoredValue) {
    struct Case {
        const char* field;
        const char* typed;
        std::function<unsigned(const Settings&)> value;
        unsigned expected;
    };
    auto supply = [](const Settings& s) { return s.ws2812.supplyMilliamps; };
    auto perChannel = [](const Settings& s) { return s.ws2812.milliampsPerChannel; };
    auto idle = [](const Settings& s) { return s.ws2812.idleMilliampsPerLed; };
    const Case cases[] = {
        {"edSupplyMilliamps", "4000", supply, 4000},
        {"edSupplyMilliamps", "100", supply, 100},
        {"edSupplyMilliamps", "100000", supply, 100000},
        {"edSupplyMilliamps", "99", supply, 2000},
        {"edSupplyMilliamps", "100001", supply, 2000},
        {"edSupplyMilliamps", "4 A", supply, 2000},
        {"edSupplyMilliamps", "", supply, 2000},
        {"edSupplyMilliamps", "$FA0", supply, 4000},
        {"edMilliampsPerChannel", "1", perChannel, 1},
        {"edMilliampsPerChannel", "60", perChannel, 60},
        {"edMilliampsPerChannel", "0", perChannel, 20},
        {"edMilliampsPerChannel", "61", perChannel, 20},
        {"edIdleMilliampsPerLed", "0", idle, 0},
        {"edIdleMilliampsPerLed", "10", idle, 10},
        {"edIdleMilliampsPerLed", "11", idle, 1},
        {"edIdleMilliampsPerLed", "-1", idle, 1},
    };
    for (const Case& c : cases) {
        const Settings after =
            ApplyWith(Defaults(), [&] { W<QLineEdit>(c.field)->setText(c.typed); });
        EXPECT_EQ(c.value(after), c.expected) << c.field << " \"" << c.typed << "\"";
        // Nothing else changes.
        Settings expected = Defaults();
        // Only the three power fields are copied from the result, so a typed number that leaked
        // into any other setting makes the JSON comparison fail.
        expected.ws2812.supplyMilliamps = supply(after);
        expected.ws2812.milliampsPerChannel = perChannel(after);
        expected.ws2812.idleMilliampsPerLed = idle(after);
        EXPECT_EQ(AsJson(after), AsJson(expected)) << c.field << " \"" << c.typed << "\"";
    }
}

TEST_F(SettingsDialogTest, EstimateOfTheLastFrameFollowsTheTypedBudget) {
    QLabel* estimate = W<QLabel>("lblPowerEstimate");
    target = Defaults();
    Show();
    // Before any frame has been written, the label says so instead of giving a figure.
    EXPECT_EQ(estimate->text(), "Last frame: none written yet");
    Cancel();

    // 300 white LEDs.
    dialog->lastFrameLoad = FrameLoad{300 * 765, 300};
    target.ws2812.supplyMilliamps = 4000;
    Show();
    EXPECT_EQ(estimate->text(), "Last frame: 18.3 A estimated for 300 LEDs, over the 4.0 A supply");

    // The estimate follows the typed text at once, without Apply: 18.3 A is now within a 20.0 A
    // supply.
    W<QLineEdit>("edSupplyMilliamps")->setText("20000");
    EXPECT_EQ(estimate->text(),
              "Last frame: 18.3 A estimated for 300 LEDs, within the 20.0 A supply");
    // 229500 × 10 / 255 = 9000, plus 300 idle gives 9.3 A.
    W<QLineEdit>("edMilliampsPerChannel")->setText("10");
    EXPECT_EQ(estimate->text(),
              "Last frame: 9.3 A estimated for 300 LEDs, within the 20.0 A supply");
    // With idle at 0 only the channel part remains: 9.0 A.
    W<QLineEdit>("edIdleMilliampsPerLed")->setText("0");
    EXPECT_EQ(estimate->text(),
              "Last frame: 9.0 A estimated for 300 LEDs, within the 20.0 A supply");
    // A number out of range counts as the stored one, as Apply would keep it.
    W<QLineEdit>("edMilliampsPerChannel")->setText("75");
    EXPECT_EQ(estimate->text(),
              "Last frame: 18.0 A estimated for 300 LEDs, within the 20.0 A supply");
    Cancel();

    // A single dark LED draws only its 1 mA idle current, which rounds to 0.0 A. The supply is
    // still 4.0 A, because Cancel left the 4000 set earlier in target.
    dialog->lastFrameLoad = FrameLoad{0, 1};
    Show();
    EXPECT_EQ(estimate->text(), "Last frame: 0.0 A estimated for 1 LED, within the 4.0 A supply");
}

}  // namespace
