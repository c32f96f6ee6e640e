/*
 * Checks a serial rate against the adapter and the strip. TimingAt derives the WS2812 timing from
 * the UART bit-time and tests it against the strip's window, and LimitOf knows the top rate of
 * four USB serial drivers. OpenLines turns both into log lines for a port that opened, and
 * DialogText turns them into a few sentences for the settings dialog.
 */
#include "ledout/AdapterCheck.h"

#include <cmath>
#include <cstdio>

#include "common/Formatted.h"

namespace AdapterCheck {

namespace {

constexpr int kBitTimesPerWs2812Bit = 3;
constexpr int kWs2812BitsPerLed = 24;

}  // namespace

// The driver name must match exactly; any other name gives maxBaud 0 and no chips, which callers
// read as unknown.
DriverLimit LimitOf(const std::string& driver) {
    // The chips' data sheets; a driver serves several chips, the limit is its fastest one's.
    if (driver == "ftdi_sio") return {12000000, "FT232H/FT2232H 12 Mbps, FT232R/FT231X 3 Mbps"};
    if (driver == "cp210x") return {3000000, "CP2102N 3 Mbps, CP2104/CP2105 2 Mbps, CP2102 1 Mbps"};
    if (driver == "ch341") return {2000000, "CH340/CH341 2 Mbps"};
    if (driver == "pl2303") return {12000000, "PL2303GT/HXN 12 Mbps, PL2303HX 6 Mbps"};
    return {};
}

Ws2812Timing TimingAt(int baud) {
    Ws2812Timing timing;
    // A rate of 0 or less leaves every time at 0 and every check false.
    if (baud <= 0) return timing;
    // At 3000000 bps a bit-time of 0.333 us gives a 0 bit high of 0.333 us, a 1 bit high of 0.667
    // us, a period of 1.0 us and 24 us for an LED, all inside the window; at 2000000 bps the 1 bit
    // high of 1.0 us is too long.
    const double bitTimeUs = 1e6 / baud;
    timing.zeroHighUs = bitTimeUs;
    timing.oneHighUs = 2 * bitTimeUs;
    timing.bitPeriodUs = kBitTimesPerWs2812Bit * bitTimeUs;
    timing.ledUs = kWs2812BitsPerLed * timing.bitPeriodUs;
    // A hair of slack, so that a rate right at an edge (2500000 bps: 0.4 us) counts as inside.
    constexpr double kSlack = 1e-9;
    timing.zeroHighOk = timing.zeroHighUs >= 0.25 - kSlack && timing.zeroHighUs <= 0.55 + kSlack;
    timing.oneHighOk = timing.oneHighUs >= 0.65 - kSlack && timing.oneHighUs <= 0.95 + kSlack;
    timing.periodOk = timing.bitPeriodUs >= 0.65 - kSlack && timing.bitPeriodUs <= 1.85 + kSlack;
    return timing;
}

std::vector<OpenLine> OpenLines(const std::string& path, const std::string& driver, int baud,
                                std::size_t leds) {
    std::vector<OpenLine> lines;
    // An empty driver name yields no lines at all, not even the timing line.
    if (driver.empty()) return lines;
    const DriverLimit limit = LimitOf(driver);
    if (limit.maxBaud > 0) {
        lines.push_back({LogLevel::kInfo,
                         "WS2812: " + path + " is driven by " + driver + " (" + limit.chips + ")"});
        // A rate above the limit only warns; the timing lines follow as usual.
        if (baud > limit.maxBaud) {
            lines.push_back({LogLevel::kWarning, "WS2812: " + std::to_string(baud) +
                                                     " bps is above what " + driver +
                                                     " chips can do (at most " +
                                                     std::to_string(limit.maxBaud) + " bps)"});
        }
    } else {
        lines.push_back({LogLevel::kInfo, "WS2812: " + path + " is driven by " + driver +
                                              ", whose highest rate is not known here"});
    }
    const Ws2812Timing t = TimingAt(baud);
    lines.push_back(
        {LogLevel::kInfo, Formatted("WS2812: timing: 0 bit high %.2f us, 1 bit high %.2f us, bit "
                                    "%.2f us, %.1f us an LED",
                                    t.zeroHighUs, t.oneHighUs, t.bitPeriodUs, t.ledUs)});
    // For example, 100 LEDs at 3000000 bps take 2.4 ms, so at most 416 frames a second; the text
    // is appended to the timing line, the last one pushed.
    if (leds > 0) {
        const double frameMs = t.ledUs * static_cast<double>(leds) / 1000;
        lines.back().text += "; " + std::to_string(leds) +
                             Formatted(" LEDs take %.2f ms, at most %.0f frames a second", frameMs,
                                       std::floor(1000 / frameMs));
    }
    // Each failed check is named at the end of the warning, so 2000000 bps adds only " 1 bit
    // high".
    if (!t.zeroHighOk || !t.oneHighOk || !t.periodOk) {
        lines.push_back({LogLevel::kWarning,
                         "WS2812: outside the strip's window (0 bit high 0.25-0.55 us, 1 bit "
                         "high 0.65-0.95 us, bit 1.25 us +- 0.6 us):" +
                             std::string(t.zeroHighOk ? "" : " 0 bit high") +
                             (t.oneHighOk ? "" : " 1 bit high") +
                             (t.periodOk ? "" : " bit period")});
    }
    return lines;
}

std::string DialogText(const std::string& driver, int baud, std::size_t leds) {
    // Unlike OpenLines, a rate of 0 or less gets this one sentence and no timing or driver text.
    if (baud <= 0) return "A baud rate of 0 or less is not valid.";
    const Ws2812Timing t = TimingAt(baud);
    char text[512];
    // With 0 LEDs frameMs is 0, and the frame count is printed as 0 instead of dividing by zero.
    const double frameMs = t.ledUs * static_cast<double>(leds) / 1000;
    std::snprintf(text, sizeof text,
                  "WS2812 timing at %d bps: 0 bit high %.2f \u00b5s, 1 bit high %.2f \u00b5s, "
                  "bit %.2f \u00b5s, %.1f \u00b5s an LED; %zu LEDs take %.2f ms, at most %.0f "
                  "frames a second.",
                  baud, t.zeroHighUs, t.oneHighUs, t.bitPeriodUs, t.ledUs, leds, frameMs,
                  frameMs > 0 ? std::floor(1000 / frameMs) : 0.0);
    std::string result = text;
    if (!t.zeroHighOk || !t.oneHighOk || !t.periodOk) {
        result += std::string(
                      "\nOutside the strip's window (0 bit high 0.25-0.55 \u00b5s, 1 bit "
                      "high 0.65-0.95 \u00b5s, bit 1.25 \u00b5s \u00b1 0.6 \u00b5s):") +
                  (t.zeroHighOk ? "" : " 0 bit high") + (t.oneHighOk ? "" : " 1 bit high") +
                  (t.periodOk ? "" : " bit period") + ".";
    }
    // Driver facts come last here, whereas OpenLines logs them first; an empty driver adds
    // nothing.
    if (!driver.empty()) {
        const DriverLimit limit = LimitOf(driver);
        if (limit.maxBaud == 0) {
            result += "\nAdapter driver " + driver + ": its highest rate is not known here.";
        } else {
            result += "\nAdapter driver " + driver + ": " + limit.chips + ".";
            if (baud > limit.maxBaud) {
                result += " " + std::to_string(baud) + " bps is above what these chips can do.";
            }
        }
    }
    return result;
}

}  // namespace AdapterCheck
