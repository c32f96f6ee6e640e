#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "log/LogLevel.h"

// Whether the configured rate can work with the adapter and the strip: the highest rate of the
// common USB serial drivers' chips, and the WS2812 timing a rate gives against the strip's
// window.
namespace AdapterCheck {

// The highest rate the chips behind a USB serial driver reach (the most capable common chip of
// the family) and which chips those are; maxBaud 0 when the driver is not known here.
struct DriverLimit {
    int maxBaud = 0;
    std::string chips;
};
DriverLimit LimitOf(const std::string& driver);

// The line a rate makes: seven data bits, the adapter's TX inverted, three UART bit-times per
// WS2812 bit (high, the bit, low).
struct Ws2812Timing {
    double zeroHighUs = 0;
    double oneHighUs = 0;
    double bitPeriodUs = 0;
    double ledUs = 0;
    bool zeroHighOk = false;  // 0.25-0.55 us
    bool oneHighOk = false;   // 0.65-0.95 us
    bool periodOk = false;    // 1.25 us +- 0.6 us
};
Ws2812Timing TimingAt(int baud);

// One line of what the log says about a port that opened, without its line feed.
struct OpenLine {
    LogLevel level;
    std::string text;
    bool operator==(const OpenLine&) const = default;
};

// What the log says about a port that opened: the driver and its limit, a warning when the
// rate is above it, and the WS2812 timing, with the frame time when `leds` is not 0 and a
// warning when it is outside the strip's window. Nothing when the driver is unknown (no sysfs
// entry, as for a pseudo-terminal).
std::vector<OpenLine> OpenLines(const std::string& path, const std::string& driver, int baud,
                                std::size_t leds = 0);

// What the settings dialog shows under the rate, a few lines: the timing against the strip's
// window, the frame time and the most frames a second at `leds` LEDs, and the driver's limit
// when the driver is known.
std::string DialogText(const std::string& driver, int baud, std::size_t leds);

}  // namespace AdapterCheck
