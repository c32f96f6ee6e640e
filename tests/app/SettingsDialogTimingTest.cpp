// The WS2812 timing under the rate on the serial port / WS2812 page: it follows what is typed,
// and names the chosen adapter's driver and its limit.

#include "SettingsDialogFixture.h"

#include <fstream>

namespace {

class SettingsDialogTimingTest : public SettingsDialogTest {
protected:
    QString TimingText() { return W<QLabel>("lblWs2812Timing", "tsSerialPort")->text(); }
};

TEST_F(SettingsDialogTimingTest, TimingFollowsTheTypedRateAndLedCount) {
    target.serialPort.baud = 2500000;
    target.ws2812.ledCount = 300;
    Show();
    EXPECT_EQ(TimingText(),
              QString::fromUtf8("WS2812 timing at 2500000 bps: 0 bit high 0.40 µs, 1 bit high "
                                "0.80 µs, bit 1.20 µs, 28.8 µs an LED; 300 LEDs take 8.64 ms, "
                                "at most 115 frames a second."));

    W<QLineEdit>("edSerialPortBaudrate")->setText("2000000");
    W<QComboBox>("cbLedCount")->setEditText("1024");
    const QString text = TimingText();
    EXPECT_TRUE(text.contains(QString::fromUtf8("1 bit high 1.00 µs"))) << text.toStdString();
    EXPECT_TRUE(text.contains("1024 LEDs take 36.86 ms, at most 27 frames a second"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Outside the strip's window")) << text.toStdString();

    W<QLineEdit>("edSerialPortBaudrate")->setText("0");
    EXPECT_EQ(TimingText(), "A baud rate of 0 or less is not valid.");
}

// A port whose node leads to a tty class entry with a driver: the chosen port's limit shows.
TEST_F(SettingsDialogTimingTest, TimingNamesTheChosenAdaptersDriverAndItsLimit) {
    AddPort("ttyUSB5");
    const fs::path driver = fs::path(temp / "sys/bus/usb-serial/drivers/ch341");
    fs::create_directories(driver);
    const fs::path device = fs::path(temp / "sys/devices/usb1/ttyUSB5");
    fs::create_directory_symlink(fs::relative(driver, device), device / "driver");
    const std::string node = temp / "ttyUSB5";  // only the node's name counts
    std::ofstream(node) << "";

    target.serialPort.name = node;
    target.serialPort.baud = 2500000;
    Show();
    EXPECT_TRUE(TimingText().endsWith(
        "Adapter driver ch341: CH340/CH341 2 Mbps. 2500000 bps is above what these chips can do."))
        << TimingText().toStdString();

    W<QComboBox>("cbSerialPorts")->setEditText("/dev/pixtrel-no-such-port");
    EXPECT_FALSE(TimingText().contains("Adapter driver")) << TimingText().toStdString();
}

}  // namespace
