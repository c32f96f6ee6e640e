/*
 * Checks AdapterCheck, which judges a USB serial adapter for driving a WS2812 strip. LimitOf gives
 * the highest rate a kernel driver's chips reach, TimingAt turns a baud rate into WS2812 bit
 * timings and checks each against the strip's window, and OpenLines and DialogText put both
 * together as log lines and settings dialog text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledout/AdapterCheck.h"

namespace {

TEST(AdapterCheckTest, KnownDriversHaveTheirFastestChipsLimit) {
    const struct {
        const char* driver;
        int maxBaud;
    } cases[] = {
        {"ftdi_sio", 12000000}, {"cp210x", 3000000}, {"ch341", 2000000},
        {"pl2303", 12000000},   {"cdc_acm", 0},      {"", 0},
    };
    // A driver with no known limit, the empty name included, gets 0 and an empty chip list.
    for (const auto& c : cases) {
        const AdapterCheck::DriverLimit limit = AdapterCheck::LimitOf(c.driver);
        EXPECT_EQ(limit.maxBaud, c.maxBaud) << c.driver;
        EXPECT_EQ(limit.chips.empty(), c.maxBaud == 0) << c.driver;
    }
}

// Three UART bit-times a WS2812 bit: high, the bit, low.
TEST(AdapterCheckTest, TimingAtARateAgainstTheStripsWindow) {
    const struct {
        int baud;
        double zeroHigh, oneHigh, period, led;
        bool zeroOk, oneOk, periodOk;
    } cases[] = {
        {2500000, 0.40, 0.80, 1.20, 28.8, true, true, true},
        {2000000, 0.50, 1.00, 1.50, 36.0, true, false, true},
        {3000000, 1 / 3.0, 2 / 3.0, 1.00, 24.0, true, true, true},
        {1000000, 1.00, 2.00, 3.00, 72.0, false, false, false},
        {5000000, 0.20, 0.40, 0.60, 14.4, false, false, false},
    };
    // One UART bit-time is 1e6/baud us. At 2500000 bps: 0 bit high 0.4 us, 1 bit high two
    // bit-times 0.8 us, a bit 1.2 us, an LED of 24 bits 28.8 us. At 2000000 bps the 1 bit's 1.0 us
    // leaves its 0.65-0.95 us window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        const AdapterCheck::Ws2812Timing t = AdapterCheck::TimingAt(c.baud);
        EXPECT_NEAR(t.zeroHighUs, c.zeroHigh, 1e-9);
        EXPECT_NEAR(t.oneHighUs, c.oneHigh, 1e-9);
        EXPECT_NEAR(t.bitPeriodUs, c.period, 1e-9);
        EXPECT_NEAR(t.ledUs, c.led, 1e-9);
        EXPECT_EQ(t.zeroHighOk, c.zeroOk);
        EXPECT_EQ(t.oneHighOk, c.oneOk);
        EXPECT_EQ(t.periodOk, c.periodOk);
    }
}

TEST(AdapterCheckTest, OpenLinesNameTheDriverWarnAboveItsLimitAndGiveTheTiming) {
    using enum LogLevel;
    using Lines = std::vector<AdapterCheck::OpenLine>;
    // ftdi_sio and ch341 at 2500000 bps share this timing line; only the driver line and the
    // warning differ.
    const std::string timing2500 =
        "WS2812: timing: 0 bit high 0.40 us, 1 bit high 0.80 us, bit 1.20 us, 28.8 us an LED";
    EXPECT_EQ(AdapterCheck::OpenLines("/dev/ttyUSB0", "ftdi_sio", 2500000),
              (Lines{{kInfo,
                      "WS2812: /dev/ttyUSB0 is driven by ftdi_sio (FT232H/FT2232H 12 Mbps, "
                      "FT232R/FT231X 3 Mbps)"},
                     {kInfo, timing2500}}));
    // ch341 reaches 2000000 bps, below the 2500000 asked, so a warning comes between the driver
    // line and the timing.
    EXPECT_EQ(AdapterCheck::OpenLines("/dev/ttyUSB0", "ch341", 2500000),
              (Lines{{kInfo, "WS2812: /dev/ttyUSB0 is driven by ch341 (CH340/CH341 2 Mbps)"},
                     {kWarning,
                      "WS2812: 2500000 bps is above what ch341 chips can do (at most 2000000 bps)"},
                     {kInfo, timing2500}}));
    // With no known limit there is no rate warning, but at 2 Mbps the 1 bit is high 1.0 us, so a
    // warning naming that part follows the timing.
    EXPECT_EQ(
        AdapterCheck::OpenLines("/dev/ttyACM0", "cdc_acm", 2000000),
        (Lines{{kInfo,
                "WS2812: /dev/ttyACM0 is driven by cdc_acm, whose highest rate is not known here"},
               {kInfo,
                "WS2812: timing: 0 bit high 0.50 us, 1 bit high 1.00 us, bit 1.50 us, 36.0 us "
                "an LED"},
               {kWarning,
                "WS2812: outside the strip's window (0 bit high 0.25-0.55 us, 1 bit high "
                "0.65-0.95 us, bit 1.25 us +- 0.6 us): 1 bit high"}}));
    // 300 LEDs at 28.8 us take 8.64 ms; 1000 / 8.64 is about 115.7, given as 115 frames a second.
    EXPECT_EQ(AdapterCheck::OpenLines("/dev/ttyUSB0", "ftdi_sio", 2500000, 300).back().text,
              timing2500 + "; 300 LEDs take 8.64 ms, at most 115 frames a second")
        << "with the LED count known, the frame time";
    // A port with no driver name gets no lines at all, not even the timing.
    EXPECT_TRUE(AdapterCheck::OpenLines("/dev/pts/3", "", 2000000).empty())
        << "nothing for a port without a driver";
}

// The settings dialog's text: the timing against the window, frames at the LED count and the
// driver's limit when a driver is known.
TEST(AdapterCheckTest, DialogTextForARateAnLedCountAndADriver) {
    // 300 LEDs at 24.0 us take 7.20 ms, and 1000 / 7.2 is about 138.9, given as 138. With no
    // driver there is no driver sentence.
    EXPECT_EQ(AdapterCheck::DialogText("", 3000000, 300),
              "WS2812 timing at 3000000 bps: 0 bit high 0.33 \u00b5s, 1 bit high 0.67 \u00b5s, "
              "bit 1.00 \u00b5s, 24.0 \u00b5s an LED; 300 LEDs take 7.20 ms, at most 138 frames a "
              "second.");
    // At 1000000 bps all three timings miss the window, so all three are named in turn, and 0 LEDs
    // give 0 ms and 0 frames.
    const std::string slow = AdapterCheck::DialogText("cdc_acm", 1000000, 0);
    EXPECT_NE(slow.find("0 LEDs take 0.00 ms, at most 0 frames a second."), std::string::npos)
        << slow;
    EXPECT_NE(slow.find(": 0 bit high 1 bit high bit period."), std::string::npos) << slow;
    EXPECT_NE(slow.find("\nAdapter driver cdc_acm: its highest rate is not known here."),
              std::string::npos)
        << slow;
    // A rate of 0 or less gives only this sentence, whatever the driver and LED count.
    EXPECT_EQ(AdapterCheck::DialogText("ftdi_sio", -5, 300),
              "A baud rate of 0 or less is not valid.");
}

}  // namespace
