#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ledout/OutputEngine.h"
#include "ledout/Ws2812.h"
#include "log/Log.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/ManualTime.h"
#include "support/PtyPair.h"
#include "support/ThreadNames.h"
#include "support/WireSpeedPort.h"
#include "support/Ws2812LineDecoder.h"

namespace {

using namespace std::chrono_literals;

constexpr int kBaud = 2000000;

void OpenOn(OutputEngine& engine, const std::string& path) {
    engine.Open(path, kBaud);
    ASSERT_TRUE(Eventually([&] { return !engine.State().opening; }));
}

// TurnOffAndClose on a thread of its own, for an engine on a time that the test moves: the call
// returns only once the engine's time has come.
std::future<LedResult> TurnOffAndCloseAsync(OutputEngine& engine, std::size_t ledCount,
                                            const std::string& path,
                                            std::chrono::milliseconds wait) {
    return std::async(std::launch::async, [&engine, ledCount, path, wait] {
        return engine.TurnOffAndClose(ledCount, path, kBaud, wait);
    });
}

bool Ready(const std::future<LedResult>& result) {
    return result.wait_for(0s) == std::future_status::ready;
}

bool Finished(const std::future<LedResult>& result) {
    return result.wait_for(10s) == std::future_status::ready;
}

// Moves the engine's time on in small steps until `condition` holds. The engine reads the time
// when it gets to it, so a single move made as soon as a frame is on the line may come before
// the engine has timed that frame, and leave it waiting for more.
template <typename Condition>
bool AdvanceUntil(ManualTime& time, Condition condition) {
    return Eventually([&] {
        time.Advance(100us);
        return condition();
    });
}

// The black frame starts once the frame before it has left the wire, and the port closes once
// the black frame has left it too, well within the wait.
TEST(OutputEngineTest, BlackFrameAtCloseReachesTheLineAndClosesThePort) {
    PtyPair pty;
    Logger log;
    ManualTime time;
    OutputEngine engine(log, time);
    ASSERT_NO_FATAL_FAILURE(OpenOn(engine, pty.SlavePath()));
    ASSERT_TRUE(engine.IsOpen());
    EXPECT_EQ(engine.Submit(Ws2812Frame(3, Ws2812Color{1, 2, 3})), LedResult::kOk);
    EXPECT_EQ(DecodeWs2812Line(pty.Read(3 * kWs2812BytesPerLed, 2000)).leds,
              Ws2812Frame(3, Ws2812Color{1, 2, 3}));
    ASSERT_TRUE(AdvanceUntil(time, [&] { return engine.State().framesWritten == 1; }));

    std::future<LedResult> result = TurnOffAndCloseAsync(engine, 3, pty.SlavePath(), 300ms);
    ASSERT_TRUE(AdvanceUntil(time, [&] { return Ready(result); }));
    EXPECT_EQ(result.get(), LedResult::kOk);
    EXPECT_FALSE(engine.IsOpen());
    const Ws2812DecodeResult received = DecodeWs2812Line(pty.Read(3 * kWs2812BytesPerLed, 2000));
    EXPECT_EQ(received.error, "");
    EXPECT_EQ(received.leds, Ws2812Frame(3));
}

// Tools that time the port's writes pick the engine's thread by its name: one per engine, gone
// with it.
TEST(OutputEngineTest, ItsThreadCarriesTheEnginesNameWhileItRuns) {
    const auto named = [] {
        const std::vector<std::string> names = ThreadNames();
        return std::count(names.begin(), names.end(), OutputEngine::kThreadName);
    };
    ASSERT_EQ(named(), 0);
    {
        Logger log;
        OutputEngine engine(log);
        EXPECT_TRUE(Eventually([&] { return named() == 1; }));
    }
    EXPECT_EQ(named(), 0);
}

struct RefusedFrame {
    const char* name;
    bool portOpen;
    std::size_t ledCount;
    LedResult result;
    const char* logLine;
    LogLevel level;
};

// Checked at once, in a fixed order: a closed port is reported before the size of the frame.
// Nothing reaches the line and the port stays as it was, taking the next frame. A frame that
// was not written is an error; an empty one only a warning.
TEST(OutputEngineTest, RefusedFramesLogTheCauseAndLeaveThePortAsItWas) {
    const RefusedFrame refusals[] = {
        {"closed, one LED", false, 1, LedResult::kNotWritten,
         "WS2812: Cannot write: serial port is not opened\n", LogLevel::kError},
        {"closed, empty", false, 0, LedResult::kNotWritten,
         "WS2812: Cannot write: serial port is not opened\n", LogLevel::kError},
        {"closed, too many", false, kWs2812MaxLeds + 1, LedResult::kNotWritten,
         "WS2812: Cannot write: serial port is not opened\n", LogLevel::kError},
        {"open, too many", true, kWs2812MaxLeds + 1, LedResult::kNotWritten,
         "WS2812: Cannot write: number of LEDs exceeds limit\n", LogLevel::kError},
        {"open, empty", true, 0, LedResult::kOk, "WS2812: Nothing to write, number of LEDs = 0\n",
         LogLevel::kWarning},
    };
    PtyPair pty;
    for (const RefusedFrame& refused : refusals) {
        SCOPED_TRACE(refused.name);
        Logger log;
        OutputEngine engine(log);
        if (refused.portOpen) {
            ASSERT_NO_FATAL_FAILURE(OpenOn(engine, pty.SlavePath()));
        }
        LogCapture captured(log);

        EXPECT_EQ(engine.Submit(Ws2812Frame(refused.ledCount, Ws2812Color{1, 2, 3})),
                  refused.result);

        EXPECT_EQ(captured.Lines(), std::vector<std::string>{refused.logLine});
        EXPECT_EQ(captured.Levels(), std::vector<LogLevel>{refused.level});
        EXPECT_EQ(engine.IsOpen(), refused.portOpen);
        if (refused.portOpen) {
            EXPECT_EQ(engine.Submit(Ws2812Frame(1, Ws2812Color{9, 8, 7})), LedResult::kOk);
            EXPECT_EQ(DecodeWs2812Line(pty.Read(kWs2812BytesPerLed, 2000)).leds,
                      Ws2812Frame(1, Ws2812Color{9, 8, 7}))
                << "only the next frame reaches the line";
        }
        EXPECT_TRUE(pty.ReadUntilQuiet(50).empty()) << "nothing else may be written";
    }
}

// Pages hand frames on every tick, so a cause that lasts would be logged dozens of times a
// second: it is logged when it begins, and its repeats are counted in one line when it ends, be
// it by another cause or a frame that is taken.
TEST(OutputEngineTest, ALastingCauseIsLoggedOnceAndItsRepeatsCountedWhenItEnds) {
    const std::string closed = "WS2812: Cannot write: serial port is not opened\n";
    const std::string tooMany = "WS2812: Cannot write: number of LEDs exceeds limit\n";
    const std::string nothing = "WS2812: Nothing to write, number of LEDs = 0\n";
    PtyPair pty;
    LogCapture log;
    OutputEngine engine(log.Log());
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_EQ(engine.Submit(Ws2812Frame(1, Ws2812Color{1, 2, 3})), LedResult::kNotWritten);
    }
    ASSERT_NO_FATAL_FAILURE(OpenOn(engine, pty.SlavePath()));
    for (int tick = 0; tick < 66; ++tick) EXPECT_EQ(engine.Submit({}), LedResult::kOk);
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(engine.Submit(Ws2812Frame(kWs2812MaxLeds + 1, Ws2812Color{1, 2, 3})),
                  LedResult::kNotWritten);
    }
    EXPECT_EQ(engine.Submit(Ws2812Frame(1, Ws2812Color{1, 2, 3})), LedResult::kOk);
    EXPECT_EQ(engine.Submit({}), LedResult::kOk);

    std::vector<std::string> complaints;
    for (const std::string& line : log.Lines()) {
        if (line.find("Cannot write") != std::string::npos ||
            line.find("Nothing to write") != std::string::npos ||
            line.find("Last message repeated") != std::string::npos) {
            complaints.push_back(line);
        }
    }
    EXPECT_EQ(complaints,
              (std::vector<std::string>{closed, "WS2812: Last message repeated 9 times\n", nothing,
                                        "WS2812: Last message repeated 65 times\n", tooMany,
                                        "WS2812: Last message repeated 2 times\n", nothing}));
}

// A frame whose first LED carries its number, so that the order on the line can be read back.
Ws2812Frame NumberedFrame(std::size_t leds, std::uint16_t number) {
    Ws2812Frame frame(leds, Ws2812Color{10, 20, 30});
    frame[0] = {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number), 1};
    return frame;
}

// The frame numbers on the line, checking every frame arrived whole and undamaged.
std::vector<int> FrameNumbers(const std::vector<std::uint8_t>& bytes, std::size_t leds) {
    const std::size_t frameBytes = leds * kWs2812BytesPerLed;
    EXPECT_EQ(bytes.size() % frameBytes, 0u) << "a frame was cut";
    std::vector<int> numbers;
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        const Ws2812DecodeResult frame = DecodeWs2812Line(
            std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + frameBytes));
        EXPECT_EQ(frame.error, "");
        if (frame.leds.size() != leds) break;
        numbers.push_back(frame.leds[0].r << 8 | frame.leds[0].g);
    }
    return numbers;
}

struct PacedRun {
    std::size_t leds;
    std::chrono::milliseconds interval;
    int portBaud;  // the line's real rate; the engine is told kBaud
    std::chrono::microseconds latchGap;
};

// Pages that hand over a frame every `interval` for a while, through an engine that writes to
// a port draining at the line's rate. Returns once every frame the engine took has arrived.
struct PacedOutcome {
    std::vector<std::uint8_t> bytes;
    std::vector<WireSpeedPort::Idle> idles;
    std::vector<std::size_t> unseen;
    OutputState state;
    int submitted = 0;
};

PacedOutcome RunPaced(const PacedRun& run, LogCapture& log, int frames = 40) {
    PacedOutcome outcome;
    WireSpeedPort port(run.portBaud);
    OutputEngine engine(log.Log());
    OutputEngine::Pacing pacing;
    pacing.latchGap = run.latchGap;
    engine.SetPacing(pacing);
    OpenOn(engine, port.SlavePath());
    EXPECT_TRUE(engine.IsOpen());
    for (int i = 1; i <= frames; ++i) {
        EXPECT_EQ(engine.Submit(NumberedFrame(run.leds, static_cast<std::uint16_t>(i))),
                  LedResult::kOk);
        ++outcome.submitted;
        std::this_thread::sleep_for(run.interval);  // the page's own pace, not a wait for a result
    }
    const std::size_t frameBytes = run.leds * kWs2812BytesPerLed;
    EXPECT_TRUE(Eventually([&] {
        const OutputState state = engine.State();
        return state.framesWritten + state.framesDropped == static_cast<std::uint64_t>(frames) &&
               port.ByteCount() == state.framesWritten * frameBytes;
    }));
    outcome.state = engine.State();
    outcome.bytes = port.Bytes();
    outcome.idles = port.Idles();
    outcome.unseen = port.Unseen();
    EXPECT_EQ(log.Count("WS2812: UART write failed, closing port\n"), 0);
    return outcome;
}

// Checks one paced run; gives the number of frame boundaries the test port's reader saw in
// time. A boundary after the reader fell behind in the frame before it (a loaded machine)
// tells nothing.
std::size_t CheckBoundaries(const PacedRun& run, LogCapture& log) {
    const PacedOutcome outcome = RunPaced(run, log);
    const std::size_t frameBytes = run.leds * kWs2812BytesPerLed;

    const std::vector<int> numbers = FrameNumbers(outcome.bytes, run.leds);
    EXPECT_GE(numbers.size(), 2u);
    if (numbers.size() < 2) return 0;
    for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_LT(numbers[i - 1], numbers[i]);
    EXPECT_EQ(numbers.back(), outcome.submitted) << "the newest frame is the last one shown";
    EXPECT_GT(outcome.state.framesDropped, 0u) << "the pages were faster than the wire";

    // Whether the reader fell behind in frame `i`, so that the boundary after it tells nothing.
    auto readerLateIn = [&](std::size_t i) {
        const std::size_t boundary = (i + 1) * frameBytes;
        return std::any_of(outcome.unseen.begin(), outcome.unseen.end(), [&](std::size_t at) {
            return at > boundary - frameBytes && at <= boundary;
        });
    };
    std::vector<bool> gapAfter(numbers.size(), false);
    for (const WireSpeedPort::Idle& idle : outcome.idles) {
        EXPECT_EQ(idle.atByte % frameBytes, 0u) << "the line stopped inside a frame";
        if (idle.atByte % frameBytes != 0) continue;
        const std::size_t frame = idle.atByte / frameBytes;
        if (frame == 0 || frame > numbers.size()) continue;
        gapAfter[frame - 1] = idle.length >= 280us;
        if (!gapAfter[frame - 1] && !readerLateIn(frame - 1)) {
            ADD_FAILURE()
                << "gap after frame " << frame - 1 << ": "
                << std::chrono::duration_cast<std::chrono::microseconds>(idle.length).count()
                << " us";
        }
    }
    std::size_t seen = 0;
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (readerLateIn(i)) continue;
        ++seen;
        EXPECT_TRUE(gapAfter[i]) << "no latch gap after frame " << i;
    }
    return seen;
}

// Pages faster than the wire at 1024 LEDs: every frame boundary has an idle line of at least
// the 280 us a current WS2812 needs to latch, no frame has a pause inside, frames come in the
// order they were made and the newest always wins. The engine keeps 10 ms here: a
// pseudo-terminal hands written bytes to its reader through a kernel worker, and on a busy
// machine that delay (measured up to 5.4 ms), which no queue count shows, makes the reader's
// line start late. The exact gap is checked against the model in WirePacingTest.
// A run in which the reader was late at every boundary is run again rather than passed over:
// on a loaded machine that happens now and then, never many times in a row.
TEST(OutputEnginePacingTest, EveryBoundaryHasTheLatchGapAndNoFrameIsCut) {
    LogCapture log;
    const PacedRun run{1024, 15ms, kBaud, 10000us};
    std::size_t seen = 0;
    for (int attempt = 0; attempt < 10 && seen == 0; ++attempt) {
        seen = CheckBoundaries(run, log);
    }
    EXPECT_GT(seen, 0u) << "the test port's reader was late at every frame boundary of 10 runs";
}

// A line at a tenth of the rate the engine was told (a device that runs slower than asked):
// no pseudo-terminal reports its queue, so the engine learns it only from the full buffer; it
// must keep every frame whole and in order and must not take the slow line for a stalled one.
TEST(OutputEnginePacingTest, SlowLineKeepsFramesWholeAndThePortOpen) {
    LogCapture log;
    const PacedRun run{300, 15ms, kBaud / 10, 300us};
    const PacedOutcome outcome = RunPaced(run, log, 20);
    const std::vector<int> numbers = FrameNumbers(outcome.bytes, run.leds);
    ASSERT_GE(numbers.size(), 2u);
    for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_LT(numbers[i - 1], numbers[i]);
    EXPECT_EQ(numbers.back(), outcome.submitted);
    EXPECT_EQ(outcome.state.stalls, 0u);
    EXPECT_TRUE(outcome.state.open);
}

// A page's tick every 15 ms, on the engine's time and, so as not to hurry the engine's thread,
// on the real clock too.
void PageTick(OutputEngine& engine, ManualTime& time, std::size_t leds, std::uint16_t number) {
    engine.Submit(NumberedFrame(leds, number));
    time.Advance(15ms);
    std::this_thread::sleep_for(15ms);  // the page's own pace, not a wait for a result
}

// Pages that hand over a frame every 15 ms until the port closes (or 10 s have passed).
void SubmitUntilClosed(OutputEngine& engine, ManualTime& time, std::size_t leds) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (std::uint16_t i = 1; engine.IsOpen() && std::chrono::steady_clock::now() < deadline; ++i) {
        PageTick(engine, time, leds, i);
    }
}

// An adapter that takes nothing while the pages carry on: the engine gives up after about ten
// frame times (at least its floor), says why, closes the port and stays responsive; the black
// frame at exit is bounded. A pseudo-terminal nobody reads still takes its first 15 KB or so,
// and now and then a few bytes more, so only the wire's own measure tells the stall.
TEST(OutputEngineFaultTest, StalledAdapterIsClosedWithTheReasonAndExitStaysBounded) {
    LogCapture log;
    WireSpeedPort port(kBaud);
    port.Stall(true);
    ManualTime time;
    OutputEngine engine(log.Log(), time);
    OpenOn(engine, port.SlavePath());
    const auto stallStart = time.Now();
    SubmitUntilClosed(engine, time, 1024);
    ASSERT_FALSE(engine.IsOpen());
    EXPECT_GE(time.Now() - stallStart, 500ms) << "not before the floor";
    EXPECT_EQ(engine.State().stalls, 1u);
    EXPECT_EQ(log.Count("WS2812: UART write failed, closing port\n"), 1);
    bool reasonLogged = false;
    for (const std::string& line : log.Lines()) {
        reasonLogged |= line.rfind("WS2812: adapter not accepting data for ", 0) == 0;
    }
    EXPECT_TRUE(reasonLogged);

    // Open again on the still stalled adapter (opening empties its buffer) and fill it with
    // ten frames, the stall limit set far away: the exit's black frame cannot start and gives
    // up in time.
    OutputEngine::Pacing patient;
    patient.minStall = 60s;
    engine.SetPacing(patient);
    OpenOn(engine, port.SlavePath());
    for (std::uint16_t i = 1; i <= 10; ++i) PageTick(engine, time, 1024, i);
    ASSERT_TRUE(engine.IsOpen());
    std::future<LedResult> result = TurnOffAndCloseAsync(engine, 1024, port.SlavePath(), 300ms);
    ASSERT_TRUE(Eventually([&] { return engine.State().closing; }));
    time.Advance(300ms);
    ASSERT_TRUE(Finished(result)) << "bounded by its wait";
    EXPECT_NE(result.get(), LedResult::kOk);
    EXPECT_FALSE(engine.IsOpen());
}

// Pulled out while frames flow and plugged in again: the failed write closes the port, and a
// new open brings the frames back.
TEST(OutputEngineFaultTest, UnpluggedAdapterClosesThePortAndAReopenCarriesOn) {
    LogCapture log;
    auto port = std::make_unique<WireSpeedPort>(kBaud);
    OutputEngine engine(log.Log());
    OpenOn(engine, port->SlavePath());
    port->Unplug();
    EXPECT_EQ(engine.Submit(NumberedFrame(8, 1)), LedResult::kOk) << "handed over";
    ASSERT_TRUE(Eventually([&] { return !engine.IsOpen(); }));
    EXPECT_EQ(log.Count("WS2812: UART write failed, closing port\n"), 1);
    EXPECT_EQ(engine.Submit(NumberedFrame(8, 2)), LedResult::kNotWritten);
    EXPECT_EQ(log.Count("WS2812: Cannot write: serial port is not opened\n"), 1);

    port = std::make_unique<WireSpeedPort>(kBaud);
    OpenOn(engine, port->SlavePath());
    ASSERT_TRUE(engine.IsOpen());
    EXPECT_EQ(engine.Submit(NumberedFrame(8, 3)), LedResult::kOk);
    ASSERT_TRUE(Eventually([&] { return port->ByteCount() == 8 * kWs2812BytesPerLed; }));
    EXPECT_EQ(FrameNumbers(port->Bytes(), 8), std::vector<int>{3});
}

// The program lets go of the log right after the engine has stopped. Stop() is called while
// the engine's thread is inside the log (a listener that holds it there): it must wait for that
// line and any that follow, so that no line reaches the log once Stop() has returned. Under the
// sanitizers a later line would also touch the destroyed log.
TEST(OutputEngineFaultTest, StopWaitsForTheLinesTheThreadIsLoggingSoTheLogMayGoRightAfter) {
    struct HeldListener {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
        std::atomic<bool> engineStopped = false;
        std::atomic<int> linesAfterStop = 0;

        static void OnLine(void* context, LogLevel, const char*) {
            auto* self = static_cast<HeldListener*>(context);
            if (self->engineStopped) ++self->linesAfterStop;
            std::unique_lock lock(self->mutex);
            self->entered = true;
            self->changed.notify_all();
            self->changed.wait(lock, [self] { return self->released; });
        }
    } listener;
    auto log = std::make_unique<Logger>();
    log->SetCallback(&HeldListener::OnLine, &listener);
    auto engine = std::make_unique<OutputEngine>(*log);
    engine->Open("/nonexistent/pixtrel-test-port", kBaud);  // the thread logs why it failed
    {
        std::unique_lock lock(listener.mutex);
        listener.changed.wait(lock, [&] { return listener.entered; });
    }

    auto stopped = std::async(std::launch::async, [&] {
        engine->Stop();
        listener.engineStopped = true;
    });
    {
        std::lock_guard lock(listener.mutex);
        listener.released = true;
    }
    listener.changed.notify_all();
    stopped.get();
    engine.reset();
    log.reset();
    EXPECT_EQ(listener.linesAfterStop, 0);
}

}  // namespace
