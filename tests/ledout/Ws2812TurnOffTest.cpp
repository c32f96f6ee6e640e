/*
 * Turns a strip off after the adapter behind the port's name stayed, was replugged or vanished,
 * and checks what reaches the line, whether the port ends open and what is logged. The port is
 * opened through a symlink in a temporary directory; replugging or unplugging closes the first
 * pair's master and re-points that link, so Ws2812TurnOff can reach a new adapter only by
 * reopening the name it is given.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ledout/SerialPort.h"
#include "ledout/Ws2812.h"
#include "ledout/Ws2812TurnOff.h"
#include "support/LogCapture.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"
#include "support/Ws2812LineDecoder.h"

namespace {

constexpr int kBaud = 2000000;
constexpr std::size_t kLedCount = 3;

// Replaces the link in one step, as a device node appears under the same name.
void PointLink(const std::string& link, const std::string& target) {
    // The new link is made under a side name and renamed over the old one, so the name never goes
    // missing in between; rename replaces the destination in one step.
    const std::string next = link + ".next";
    ASSERT_EQ(symlink(target.c_str(), next.c_str()), 0);
    ASSERT_EQ(std::rename(next.c_str(), link.c_str()), 0);
}

// What the adapter at the port's name is when the strip is turned off.
enum class Adapter { kStillThere, kReplugged, kGone };

struct TurnOffCase {
    const char* title;
    Adapter adapter;
    LedResult result;
    std::vector<std::string> log;
};

// Gives gtest the case's title to print instead of a byte dump of the struct.
void PrintTo(const TurnOffCase& c, std::ostream* out) {
    *out << c.title;
}

class Ws2812TurnOffTest : public ::testing::TestWithParam<TurnOffCase> {};

TEST_P(Ws2812TurnOffTest, BlackFrameReachesTheAdapterNowAtThePortsName) {
    const TurnOffCase& c = GetParam();
    TempDir temp;
    const std::string link = temp / "ttyUSB0";
    PtyPair first;
    ASSERT_NO_FATAL_FAILURE(PointLink(link, first.SlavePath()));
    SerialPort port;
    ASSERT_EQ(port.Open(link, kBaud), LedResult::kOk);
    LogCapture log;

    std::unique_ptr<PtyPair> second;
    if (c.adapter != Adapter::kStillThere) {
        first.CloseMaster();  // the descriptor the port holds is dead from here on
        if (c.adapter == Adapter::kReplugged) {
            second = std::make_unique<PtyPair>();
            ASSERT_NO_FATAL_FAILURE(PointLink(link, second->SlavePath()));
        } else {
            // The target is never created, so the link dangles and reopening it fails.
            ASSERT_NO_FATAL_FAILURE(PointLink(link, temp / "gone"));
        }
    }

    EXPECT_EQ(Ws2812TurnOff(port, kLedCount, link, kBaud), c.result);

    const std::vector<Ws2812Color> black(kLedCount);
    // After a replug the frame must arrive at the second pair, not at the dead first one.
    const PtyPair& receiver = second != nullptr ? *second : first;
    if (c.adapter != Adapter::kGone) {
        const Ws2812DecodeResult received =
            DecodeWs2812Line(receiver.Read(kLedCount * kWs2812BytesPerLed));
        EXPECT_EQ(received.error, "");
        EXPECT_EQ(received.leds, black);
        EXPECT_TRUE(receiver.ReadUntilQuiet().empty()) << "one black frame only";
    }
    // The port is left open only when the turn-off succeeded, which after a replug means it now
    // holds the second adapter.
    EXPECT_EQ(port.IsOpen(), c.result == LedResult::kOk);
    EXPECT_EQ(log.Lines(), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, Ws2812TurnOffTest,
    ::testing::Values(TurnOffCase{"StillThere", Adapter::kStillThere, LedResult::kOk, {}},
                      TurnOffCase{"Replugged",
                                  Adapter::kReplugged,
                                  LedResult::kOk,
                                  {"WS2812: UART write failed, closing port\n",
                                   "WS2812: Re-opening the port to turn the LEDs off\n"}},
                      TurnOffCase{"Gone",
                                  Adapter::kGone,
                                  LedResult::kOpenFailed,
                                  {"WS2812: UART write failed, closing port\n",
                                   "WS2812: Re-opening the port to turn the LEDs off\n",
                                   "COM port open failed\n"}}),
    [](const ::testing::TestParamInfo<TurnOffCase>& info) {
        // The title becomes the test name's suffix, such as
        // Adapters/Ws2812TurnOffTest.BlackFrameReachesTheAdapterNowAtThePortsName/Replugged.
        return std::string(info.param.title);
    });

}  // namespace
