#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ledout/OutputEngine.h"
#include "ledout/Ws2812.h"
#include "support/LogCapture.h"
#include "support/PtyPair.h"
#include "support/Ws2812LineDecoder.h"

namespace {

using namespace std::chrono_literals;

constexpr int kBaud = 2000000;

// Waits for what the engine's thread brings about, without racing it.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void OpenOn(OutputEngine& engine, const std::string& path) {
    engine.Open(path, kBaud);
    ASSERT_TRUE(Eventually([&] { return !engine.State().opening; }));
}

TEST(OutputEngineTest, BlackFrameAtCloseReachesTheLineAndClosesThePort) {
    PtyPair pty;
    OutputEngine engine;
    ASSERT_NO_FATAL_FAILURE(OpenOn(engine, pty.SlavePath()));
    ASSERT_TRUE(engine.IsOpen());
    EXPECT_EQ(engine.Submit(Ws2812Frame(3, Ws2812Color{1, 2, 3})), LedResult::kOk);
    EXPECT_EQ(DecodeWs2812Line(pty.Read(3 * kWs2812BytesPerLed, 2000)).leds,
              Ws2812Frame(3, Ws2812Color{1, 2, 3}));

    EXPECT_EQ(engine.TurnOffAndClose(3, pty.SlavePath(), kBaud, 300ms), LedResult::kOk);

    const Ws2812DecodeResult received = DecodeWs2812Line(pty.Read(3 * kWs2812BytesPerLed, 2000));
    EXPECT_EQ(received.error, "");
    EXPECT_EQ(received.leds, Ws2812Frame(3));
    EXPECT_FALSE(engine.IsOpen());
}

}  // namespace
