#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "common/TimeSource.h"
#include "common/Ws2812Color.h"
#include "ledout/ComPort.h"
#include "ledout/LedResult.h"
#include "ledout/PortIo.h"
#include "ledout/SerialPort.h"
#include "ledout/StallWatch.h"
#include "ledout/WirePacing.h"
#include "log/Log.h"
#include "log/RepeatingLine.h"

// What the output engine reports; a copy taken under its lock.
struct OutputState {
    bool open = false;
    bool opening = false;         // an open was asked for and has not finished yet
    bool closing = false;         // the strip's last frame was asked for; frames are refused
    std::uint64_t openCount = 0;  // successful opens so far; a new number is a new descriptor
    std::uint64_t openAttempts = 0;
    LedResult lastOpen = LedResult::kOk;
    std::string openFailure;            // why the last open failed, short, for the port label
    bool openPermissionDenied = false;  // the last open failed for want of permission
    int baud = 0;                       // the rate asked for
    int deviceBaud = 0;                 // the rate the device reports, 0 when it cannot tell
    std::uint64_t framesWritten = 0;    // frames that went out whole
    std::uint64_t framesDropped = 0;    // frames replaced by a newer one before they started
    std::uint64_t writeFailures = 0;    // writes that failed and closed the port
    std::uint64_t stalls = 0;           // times the adapter stopped taking bytes
    bool lastWriteFailed = false;       // the last finished write failed
    double wireFps = 0;                 // frames per second that left the wire lately
};

// The one owner of the LED port. Every port call (open, write, the black frame, close) runs on
// the engine's own thread, so that a slow, stalled or unplugged adapter never holds up the
// caller; callers hand over a frame or a request and return at once. Frames are paced by the
// wire (see WirePacing): a frame starts only after the previous one has left the wire plus the
// latch gap, and a frame asked for while another waits replaces it. A port that stops taking
// bytes for about ten frame times is closed, as an unplugged one is.
//
// Every decision about time (pacing, stalls, the turn-off's deadline) uses the TimeSource the
// engine is given. While that time passes by itself, the thread sleeps until the next time
// point it cares about, as it always has; while it moves only when told, the thread sleeps until
// the port, a caller or a move of the time wakes it, so that a test's time never makes it spin.
class OutputEngine {
public:
    using Clock = std::chrono::steady_clock;

    // The engine's thread as top, gdb and perf list it; the only thread that writes to the port.
    static constexpr const char* kThreadName = "led-output";

    struct Pacing {
        std::chrono::microseconds latchGap = WirePacing::kDefaultLatchGap;
        std::size_t adapterFifoBytes = WirePacing::kDefaultAdapterFifo;
        // The shortest wait for a stalled adapter, whatever the frame time: a busy machine may
        // leave any reader behind for a moment.
        std::chrono::milliseconds minStall{500};
    };

    // The engine's thread logs to `log`, which must outlive it: Stop() (or the destructor)
    // has to come before the log goes. It takes its time from `time`.
    explicit OutputEngine(Logger& log, TimeSource& time = SteadyTime());
    // Stops the thread and closes the port without a black frame; later calls do nothing.
    // The thread may still be finishing a black frame whose wait ran out, and it logs what
    // happens to it, so the program stops it before it lets go of the log.
    void Stop();
    ~OutputEngine();
    OutputEngine(const OutputEngine&) = delete;
    OutputEngine& operator=(const OutputEngine&) = delete;

    // Called on the engine's thread after every change a caller may show (open finished,
    // port lost, write failed); it must only hand the news on. It runs outside the engine's
    // locks, so it may ask for State(). Null stops the calls; once this returns, no call is
    // running any more, so it must not be called from inside the call.
    void SetOnChange(std::function<void()> onChange);
    // Takes effect for the next frame.
    void SetPacing(const Pacing& pacing);

    // (Re)opens the port at `path` (see ComPort::Open); the outcome comes with the next change.
    // `leds`, when known, adds the frame time to the timing the log gives at open.
    void Open(const std::string& path, int baud, std::size_t leds = 0);
    // Closes the port; bytes still queued are thrown away.
    void Close();

    // Hands over the next frame. Checked at once, with the log lines the program has always
    // written: a closed port and too many LEDs are kNotWritten, no LEDs is kOk with nothing
    // sent. Otherwise the frame is queued (replacing one that has not started) and the result
    // is that of the last finished write.
    LedResult Submit(const Ws2812Frame& frame);

    // The strip's last frame: drops frames not yet started, sends an all-black frame of
    // `ledCount` LEDs and closes the port once it has left the wire, or when `wait` has passed
    // (then what is queued is thrown away). An adapter replugged since the last frame leaves a
    // dead descriptor that only this write finds: the port is opened once more at `path` and
    // `baud` and the frame sent again. Waits at most `wait` plus a little for the engine's
    // thread. kOk when the black frame went out.
    LedResult TurnOffAndClose(std::size_t ledCount, const std::string& path, int baud,
                              Clock::duration wait);

    OutputState State() const;
    bool IsOpen() const { return State().open; }

private:
    struct TurnOff {
        std::size_t ledCount = 0;
        std::string path;
        int baud = 0;
        Clock::time_point deadline;
        bool reopened = false;
        bool blackStarted = false;
        std::promise<LedResult> done;
    };
    struct OpenRequest {
        std::string path;
        int baud = 0;
        std::size_t leds = 0;
    };
    struct CloseRequest {};
    struct TurnOffRequest {
        std::shared_ptr<TurnOff> turnOff;
    };
    using Request = std::variant<OpenRequest, CloseRequest, TurnOffRequest>;

    void Run();
    void Execute(OpenRequest& request);
    void Execute(CloseRequest& request);
    void Execute(TurnOffRequest& request);
    // Sleeps until `wakeAt` in the engine's time, room on the port (when `waitForRoom`), a
    // caller or a move of the time.
    void Sleep(Clock::time_point wakeAt, bool waitForRoom);
    void DoOpen(const std::string& path, int baud, std::size_t leds);
    void DoClose();
    // Starts the waiting frame when the wire allows it.
    void StartFrameIfDue(Clock::time_point now);
    // Writes, checks the queue and decides when to look again.
    Clock::time_point Progress(Clock::time_point now, bool& waitForRoom);
    void FrameDone(Clock::time_point now);
    void Fail(const char* extraLine);
    void FinishTurnOff(LedResult result);
    Clock::duration StallLimit() const;
    void Notify();

    Logger& log_;
    // Why frames are not taken; only the thread that calls Submit uses it.
    RepeatingLine submitComplaints_{log_, "WS2812: "};

    // Shared with callers, under mutex_.
    mutable std::mutex mutex_;
    std::deque<Request> requests_;
    std::optional<Ws2812Frame> waiting_;
    // The thread sleeps until it is woken: a frame handed over then has to wake it. Otherwise
    // the thread wakes by itself (for the frame on the wire, or to start the waiting one) and
    // takes the newest frame then, so waking it for each frame would only cost CPU.
    bool sleepsUntilWoken_ = true;
    bool stopping_ = false;
    OutputState state_;
    std::deque<Clock::time_point> frameEnds_;
    Pacing pacing_;

    TimeSource& time_;

    // The client's callback, called without callbackMutex_ held; SetOnChange waits for a call
    // that is running.
    std::mutex callbackMutex_;
    std::condition_variable callbackFinished_;
    std::function<void()> onChange_;
    bool calling_ = false;

    // The engine thread's own.
    SerialPort port_{log_};
    ComPort::PortWaiter waiter_;
    WirePacing wire_{2000000, WirePacing::kDefaultLatchGap, WirePacing::kDefaultAdapterFifo};
    Pacing activePacing_;
    int baud_ = 0;
    std::vector<std::uint8_t> bytes_;  // the frame being sent
    std::size_t sent_ = 0;
    bool sending_ = false;
    bool draining_ = false;       // the last frame is on its way out
    std::size_t lastQueued_ = 0;  // the driver's queue at the last look, while draining
    StallWatch stall_{std::chrono::milliseconds(500), std::chrono::microseconds(5)};
    Clock::time_point nextFrameAt_{};
    std::shared_ptr<TurnOff> turnOff_;

    std::thread thread_;
};
