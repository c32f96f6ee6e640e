// The output engine on a Windows port: its thread, its pacing and its failure handling run
// the overlapped port as they run a descriptor on Linux.

#include "PtyHostClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ledout/OutputEngine.h"
#include "ledout/Ws2812.h"
#include "log/Log.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/Ws2812LineDecoder.h"

namespace {

using namespace std::chrono_literals;

const std::string kPath = "\\\\.\\COM12";
const std::string kLink = "com12";
constexpr int kBaud = 2000000;

void OpenOn(OutputEngine& engine) {
    engine.Open(kPath, kBaud);
    ASSERT_TRUE(Eventually([&] { return !engine.State().opening; }));
    ASSERT_TRUE(engine.IsOpen()) << engine.State().openFailure;
}

// A frame whose LEDs tell it from the others.
Ws2812Frame Frame(std::size_t leds, std::uint8_t number) {
    Ws2812Frame frame(leds);
    for (std::size_t i = 0; i < leds; ++i) {
        frame[i] = {number, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i)};
    }
    return frame;
}

TEST(OutputEngineWineTest, FramesArriveWholeAndTheBlackFrameEndsTheRun) {
    PtyHostClient host;
    host.Plug(kLink);
    Logger log;
    OutputEngine engine(log);
    ASSERT_NO_FATAL_FAILURE(OpenOn(engine));

    // Small and large frames, one larger than the driver's queue.
    std::uint64_t sent = 0;
    for (const std::size_t leds : {1u, 60u, 1500u}) {
        SCOPED_TRACE(leds);
        const Ws2812Frame frame = Frame(leds, static_cast<std::uint8_t>(leds));
        EXPECT_EQ(engine.Submit(frame), LedResult::kOk);
        const Ws2812DecodeResult received =
            DecodeWs2812Line(host.Read(kLink, leds * kWs2812BytesPerLed));
        EXPECT_EQ(received.error, "");
        EXPECT_EQ(received.leds, frame);
        ++sent;
        ASSERT_TRUE(Eventually([&] { return engine.State().framesWritten == sent; }));
    }

    EXPECT_EQ(engine.TurnOffAndClose(4, kPath, kBaud, 2s), LedResult::kOk);
    const Ws2812DecodeResult black = DecodeWs2812Line(host.Read(kLink, 4 * kWs2812BytesPerLed));
    EXPECT_EQ(black.error, "");
    EXPECT_EQ(black.leds, Ws2812Frame(4));
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_TRUE(host.Read(kLink, 1, 100).empty()) << "nothing after the black frame";
}

// Pulled out while the port is open: the failed write is logged, the port closes, frames are
// refused as for a closed port, and an open on the new adapter brings the frames back.
TEST(OutputEngineWineTest, UnpluggedAdapterIsReportedAndThePortCloses) {
    PtyHostClient host;
    host.Plug(kLink);
    LogCapture log;
    OutputEngine engine(log.Log());
    ASSERT_NO_FATAL_FAILURE(OpenOn(engine));
    host.Unplug(kLink);

    EXPECT_EQ(engine.Submit(Frame(8, 1)), LedResult::kOk) << "handed over";
    ASSERT_TRUE(Eventually([&] { return !engine.IsOpen(); }));
    EXPECT_EQ(log.Count("WS2812: UART write failed, closing port\n"), 1);
    EXPECT_EQ(engine.State().writeFailures, 1u);
    EXPECT_EQ(engine.Submit(Frame(8, 2)), LedResult::kNotWritten);
    EXPECT_EQ(log.Count("WS2812: Cannot write: serial port is not opened\n"), 1);

    host.Plug(kLink);
    ASSERT_NO_FATAL_FAILURE(OpenOn(engine));
    EXPECT_EQ(engine.Submit(Frame(8, 3)), LedResult::kOk);
    EXPECT_EQ(DecodeWs2812Line(host.Read(kLink, 8 * kWs2812BytesPerLed)).leds, Frame(8, 3));
}

// An adapter that takes nothing while the pages carry on: the write handed over never ends, the
// engine gives up after its stall limit, says why and closes the port, and neither the close
// (which cancels the write in flight) nor the black frame at exit holds the caller for long.
TEST(OutputEngineWineTest, StalledAdapterIsClosedWithTheReasonAndExitStaysBounded) {
    PtyHostClient host;
    host.Plug(kLink);  // nobody reads it
    LogCapture log;
    OutputEngine engine(log.Log());
    ASSERT_NO_FATAL_FAILURE(OpenOn(engine));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (std::uint8_t i = 1; engine.IsOpen() && std::chrono::steady_clock::now() < deadline; ++i) {
        engine.Submit(Frame(1500, i));
        std::this_thread::sleep_for(15ms);  // the page's own pace, not a wait for a result
    }
    ASSERT_FALSE(engine.IsOpen());
    EXPECT_EQ(engine.State().stalls, 1u);
    bool reasonLogged = false;
    for (const std::string& line : log.Lines()) {
        reasonLogged |= line.rfind("WS2812: adapter not accepting data for ", 0) == 0;
    }
    EXPECT_TRUE(reasonLogged);

    // Once more with the limit far away: the black frame cannot leave and gives up in time.
    OutputEngine::Pacing patient;
    patient.minStall = 60s;
    engine.SetPacing(patient);
    host.Cook(kLink);  // a pseudo-terminal refuses the same settings twice (see ComPortWineTest)
    ASSERT_NO_FATAL_FAILURE(OpenOn(engine));
    for (std::uint8_t i = 1; i <= 10; ++i) {
        engine.Submit(Frame(1500, i));
        std::this_thread::sleep_for(15ms);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(engine.TurnOffAndClose(1500, kPath, kBaud, 300ms), LedResult::kOk);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "bounded, with a wide margin";
    EXPECT_FALSE(engine.IsOpen());
}

}  // namespace
