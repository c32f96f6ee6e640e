#include "ledout/OutputEngine.h"

#include <algorithm>

#include "common/ThreadName.h"
#include "ledout/AdapterCheck.h"
#include "ledout/PortList.h"
#include "ledout/Ws2812.h"
#include "log/Log.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// Frames per second are measured over the frames that left the wire in this window.
constexpr auto kFpsWindow = std::chrono::seconds(2);
// How long a caller of TurnOffAndClose waits beyond its own deadline for the engine's thread,
// which is never held up by the port for long.
constexpr auto kTurnOffMargin = milliseconds(200);
constexpr int kStallFrameTimes = 10;

std::vector<std::uint8_t> Encode(const Ws2812Frame& frame) {
    std::vector<std::uint8_t> bytes(frame.size() * kWs2812BytesPerLed);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        Ws2812EncodeLed(frame[i].r, frame[i].g, frame[i].b, &bytes[i * kWs2812BytesPerLed]);
    }
    return bytes;
}

}  // namespace

OutputEngine::OutputEngine(Logger& log, TimeSource& time) : log_(log), time_(time) {
    time_.AddWaker(this, [this] { waiter_.Wake(); });
    thread_ = std::thread([this] { Run(); });
}

void OutputEngine::Stop() {
    if (!thread_.joinable()) return;
    SetOnChange(nullptr);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    waiter_.Wake();
    thread_.join();
}

OutputEngine::~OutputEngine() {
    Stop();
    time_.RemoveWaker(this);
}

void OutputEngine::SetOnChange(std::function<void()> onChange) {
    std::unique_lock lock(callbackMutex_);
    onChange_ = std::move(onChange);
    callbackFinished_.wait(lock, [this] { return !calling_; });
}

void OutputEngine::SetPacing(const Pacing& pacing) {
    {
        std::lock_guard lock(mutex_);
        pacing_ = pacing;
    }
    waiter_.Wake();
}

void OutputEngine::Open(const std::string& path, int baud, std::size_t leds) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(OpenRequest{path, baud, leds});
        state_.opening = true;
        state_.closing = false;
    }
    waiter_.Wake();
}

void OutputEngine::Close() {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(CloseRequest{});
        state_.open = false;
        waiting_.reset();
    }
    waiter_.Wake();
}

LedResult OutputEngine::Submit(const Ws2812Frame& frame) {
    LedResult result = LedResult::kOk;
    const char* refusal = nullptr;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (!state_.open || state_.closing) {
            refusal = "WS2812: Cannot write: serial port is not opened\n";
            result = LedResult::kNotWritten;
        } else if (frame.size() > kWs2812MaxLeds) {
            refusal = "WS2812: Cannot write: number of LEDs exceeds limit\n";
            result = LedResult::kNotWritten;
        } else if (frame.empty()) {
            refusal = "WS2812: Nothing to write, number of LEDs = 0\n";
            result = LedResult::kOk;
        } else {
            if (waiting_) ++state_.framesDropped;
            waiting_ = frame;
            result = state_.lastWriteFailed ? LedResult::kNotWritten : LedResult::kOk;
            wake = sleepsUntilWoken_;
        }
    }
    // Pages hand frames on every tick: a cause that lasts is logged once, with its count when it
    // ends.
    if (refusal != nullptr) {
        // A frame that was not written is an error; one with nothing in it only odd.
        const LogLevel level =
            result == LedResult::kNotWritten ? LogLevel::kError : LogLevel::kWarning;
        submitComplaints_.Print(level, refusal);
        return result;
    }
    submitComplaints_.Clear();
    if (wake) waiter_.Wake();
    return result;
}

LedResult OutputEngine::TurnOffAndClose(std::size_t ledCount, const std::string& path, int baud,
                                        Clock::duration wait) {
    auto turnOff = std::make_shared<TurnOff>();
    turnOff->ledCount = ledCount;
    turnOff->path = path;
    turnOff->baud = baud;
    turnOff->deadline = time_.Now() + wait;
    std::future<LedResult> done = turnOff->done.get_future();
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(TurnOffRequest{turnOff});
        state_.closing = true;
    }
    waiter_.Wake();
    if (time_.Passes()) {
        if (done.wait_until(turnOff->deadline + kTurnOffMargin) != std::future_status::ready) {
            return LedResult::kNotWritten;
        }
    } else {
        // The deadline comes when the time is moved on, and the engine's thread, woken by
        // that, answers then.
        done.wait();
    }
    try {
        return done.get();
    } catch (const std::future_error&) {
        return LedResult::kNotWritten;  // the engine stopped first
    }
}

OutputState OutputEngine::State() const {
    std::lock_guard lock(mutex_);
    OutputState state = state_;
    const Clock::time_point now = time_.Now();
    if (frameEnds_.size() >= 2 && now - frameEnds_.back() < kFpsWindow) {
        const double seconds =
            std::chrono::duration<double>(frameEnds_.back() - frameEnds_.front()).count();
        if (seconds > 0) state.wireFps = static_cast<double>(frameEnds_.size() - 1) / seconds;
    }
    return state;
}

void OutputEngine::Notify() {
    // A copy, so that the call runs without the lock; SetOnChange waits for it to finish.
    std::function<void()> onChange;
    {
        std::lock_guard lock(callbackMutex_);
        if (!onChange_) return;
        onChange = onChange_;
        calling_ = true;
    }
    onChange();
    {
        std::lock_guard lock(callbackMutex_);
        calling_ = false;
    }
    callbackFinished_.notify_all();
}

OutputEngine::Clock::duration OutputEngine::StallLimit() const {
    const auto frameTime = wire_.WireTime(bytes_.size()) + activePacing_.latchGap;
    return std::max<Clock::duration>(activePacing_.minStall, kStallFrameTimes * frameTime);
}

void OutputEngine::Run() {
    NameThisThread(kThreadName);
    for (;;) {
        std::deque<Request> requests;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            requests.swap(requests_);
            activePacing_ = pacing_;
        }
        for (Request& request : requests) {
            std::visit([this](auto& kind) { Execute(kind); }, request);
        }

        if (turnOff_ != nullptr && time_.Now() >= turnOff_->deadline) {
            log_.Print(LogLevel::kWarning,
                       "WS2812: The black frame did not leave in time, discarding it\n");
            DoClose();
            FinishTurnOff(LedResult::kNotWritten);
        }
        StartFrameIfDue(time_.Now());

        bool waitForRoom = false;
        Clock::time_point wakeAt = Progress(time_.Now(), waitForRoom);
        if (turnOff_ != nullptr) wakeAt = std::min(wakeAt, turnOff_->deadline);
        {
            std::lock_guard lock(mutex_);
            if (waiting_ && !sending_ && !draining_ && port_.IsOpen())
                wakeAt = std::min(wakeAt, nextFrameAt_);
            sleepsUntilWoken_ = !waitForRoom && wakeAt == Clock::time_point::max();
        }
        if (!waitForRoom && wakeAt <= time_.Now()) continue;
        Sleep(wakeAt, waitForRoom);
    }
    if (turnOff_ != nullptr) FinishTurnOff(LedResult::kNotWritten);
    DoClose();
}

void OutputEngine::Sleep(Clock::time_point wakeAt, bool waitForRoom) {
    // A time that does not pass by itself wakes the thread when it moves (see the constructor).
    const Clock::time_point until = time_.Passes() ? wakeAt : Clock::time_point::max();
    const auto outcome =
        waiter_.Wait(waitForRoom ? port_.NativeHandle() : ComPort::kInvalidHandle, until);
    if (outcome == ComPort::PortWaiter::Outcome::kHangUp) Fail(nullptr);
}

void OutputEngine::Execute(OpenRequest& request) {
    DoOpen(request.path, request.baud, request.leds);
}

void OutputEngine::Execute(CloseRequest&) {
    DoClose();
    Notify();
}

void OutputEngine::Execute(TurnOffRequest& request) {
    turnOff_ = request.turnOff;
    if (!port_.IsOpen() || turnOff_->ledCount == 0) {
        const bool wasOpen = port_.IsOpen();
        if (wasOpen)
            log_.Print(LogLevel::kWarning, "WS2812: Nothing to write, number of LEDs = 0\n");
        DoClose();
        FinishTurnOff(wasOpen ? LedResult::kOk : LedResult::kNotWritten);
        return;
    }
    std::lock_guard lock(mutex_);
    if (waiting_) ++state_.framesDropped;
    waiting_ = Ws2812Frame(turnOff_->ledCount);
}

void OutputEngine::DoOpen(const std::string& path, int baud, std::size_t leds) {
    DoClose();
    ComPort::OpenReport report;
    const LedResult result = port_.Open(path, baud, &report);
    // The wire runs at the device's rate, whatever was asked for.
    const int wireBaud = report.deviceBaud > 0 ? report.deviceBaud : baud;
    // Logged before the open is reported finished, so that its lines come first.
    if (result == LedResult::kOk) {
        for (const AdapterCheck::OpenLine& line :
             AdapterCheck::OpenLines(path, ComPort::DriverOfPort(path), wireBaud, leds)) {
            log_.Print(line.level, "%s\n", line.text.c_str());
        }
    }
    baud_ = baud;
    wire_ = WirePacing(wireBaud, activePacing_.latchGap, activePacing_.adapterFifoBytes);
    nextFrameAt_ = time_.Now();
    // Nothing between the state a caller waits for and the news of it.
    {
        std::lock_guard lock(mutex_);
        state_.opening = std::any_of(requests_.begin(), requests_.end(), [](const Request& r) {
            return std::holds_alternative<OpenRequest>(r);
        });
        ++state_.openAttempts;
        state_.lastOpen = result;
        state_.open = result == LedResult::kOk;
        state_.baud = baud;
        state_.deviceBaud = report.deviceBaud;
        state_.openFailure = report.failure;
        state_.openPermissionDenied = report.permissionDenied;
        if (result == LedResult::kOk) {
            ++state_.openCount;
            state_.lastWriteFailed = false;  // a new device, nothing written to it yet
        }
        frameEnds_.clear();
    }
    Notify();
}

void OutputEngine::DoClose() {
    if (port_.IsOpen()) {
        // A close waits for the driver to empty its queue, up to the kernel's closing wait of
        // 30 s; a stalled adapter would hold the program that long. What has left the driver
        // (a frame that is done) must stay, so only a queue that holds something is thrown away.
        if (ComPort::QueuedOutput(port_.NativeHandle()).value_or(1) > 0) {
            ComPort::DiscardQueued(port_.NativeHandle());
        }
        port_.Close();
    }
    sending_ = false;
    draining_ = false;
    std::lock_guard lock(mutex_);
    state_.open = false;
}

void OutputEngine::StartFrameIfDue(Clock::time_point now) {
    if (sending_ || draining_ || !port_.IsOpen() || now < nextFrameAt_) return;
    Ws2812Frame frame;
    {
        std::lock_guard lock(mutex_);
        if (!waiting_) return;
        frame = std::move(*waiting_);
        waiting_.reset();
    }
    if (turnOff_ != nullptr) turnOff_->blackStarted = true;
    bytes_ = Encode(frame);
    sent_ = 0;
    sending_ = true;
    stall_ = StallWatch(StallLimit(), wire_.WireTime(1));
    wire_.FrameStarted();
}

OutputEngine::Clock::time_point OutputEngine::Progress(Clock::time_point now, bool& waitForRoom) {
    waitForRoom = false;
    if (!port_.IsOpen()) return Clock::time_point::max();
    if (sending_) {
        const ComPort::WriteSomeResult step =
            ComPort::WriteSome(port_.NativeHandle(), bytes_.data() + sent_, bytes_.size() - sent_);
        if (step.failed) {
            Fail(nullptr);
            return now;
        }
        if (step.written > 0) {
            // Timed after the write: a thread held up inside it must not make the model early.
            now = time_.Now();
            wire_.Sent(step.written, now);
            sent_ += step.written;
        }
        if (sent_ < bytes_.size()) {
            if (stall_.Behind(step.written, now)) {
                Fail("adapter not accepting data");
                return now;
            }
            waitForRoom = true;
            return stall_.NextCheck();
        }
        // A frame larger than the driver's buffer keeps it full all along; that is no lag.
        stall_.KeptUp();
        sending_ = false;
        draining_ = true;
        lastQueued_ = 0;
    }
    if (draining_) {
        if (now < wire_.QueueCheckAt()) return wire_.QueueCheckAt();
        std::size_t queued = 0;
        const bool empty = wire_.CheckQueue(
            [&] {
                queued = ComPort::QueuedOutput(port_.NativeHandle()).value_or(0);
                return queued;
            },
            [&] { return now = time_.Now(); });
        if (empty) {
            draining_ = false;
            nextFrameAt_ = wire_.NextFrameAt();
            FrameDone(now);
            return now;
        }
        // Still queued when the wire should be nearly done: the port is behind the model.
        const std::size_t drained = lastQueued_ > queued ? lastQueued_ - queued : 0;
        lastQueued_ = queued;
        if (stall_.Behind(drained, now)) {
            Fail("adapter not accepting data");
            return now;
        }
        return std::min(wire_.QueueCheckAt(), stall_.NextCheck());
    }
    return Clock::time_point::max();
}

void OutputEngine::FrameDone(Clock::time_point now) {
    bool recovered = false;
    {
        std::lock_guard lock(mutex_);
        ++state_.framesWritten;
        recovered = state_.lastWriteFailed;
        state_.lastWriteFailed = false;
        frameEnds_.push_back(wire_.WireEnd());
        while (!frameEnds_.empty() && now - frameEnds_.front() > kFpsWindow) frameEnds_.pop_front();
    }
    if (recovered) Notify();
    if (turnOff_ != nullptr && turnOff_->blackStarted) {
        DoClose();
        FinishTurnOff(LedResult::kOk);
    }
}

void OutputEngine::Fail(const char* extraLine) {
    log_.Print(LogLevel::kError, "WS2812: UART write failed, closing port\n");
    if (extraLine != nullptr) {
        const auto stalled = duration_cast<milliseconds>(time_.Now() - stall_.Since()).count();
        log_.Print(LogLevel::kError, "WS2812: %s for %lld ms\n", extraLine,
                   static_cast<long long>(stalled));
    }
    DoClose();
    {
        std::lock_guard lock(mutex_);
        ++state_.writeFailures;
        if (extraLine != nullptr) ++state_.stalls;
        state_.lastWriteFailed = true;
        waiting_.reset();
    }
    if (turnOff_ != nullptr) {
        if (turnOff_->reopened) {
            FinishTurnOff(LedResult::kNotWritten);
        } else {
            // Once only: nothing else will turn the strip off, but a missing adapter must not
            // hold up the end of the program.
            turnOff_->reopened = true;
            turnOff_->blackStarted = false;
            log_.Print(LogLevel::kWarning, "WS2812: Re-opening the port to turn the LEDs off\n");
            DoOpen(turnOff_->path, turnOff_->baud, turnOff_->ledCount);
            if (!port_.IsOpen()) {
                FinishTurnOff(LedResult::kOpenFailed);
            } else {
                std::lock_guard lock(mutex_);
                waiting_ = Ws2812Frame(turnOff_->ledCount);
            }
        }
    }
    Notify();
}

void OutputEngine::FinishTurnOff(LedResult result) {
    if (turnOff_ == nullptr) return;
    std::shared_ptr<TurnOff> finished = std::move(turnOff_);
    turnOff_.reset();
    {
        std::lock_guard lock(mutex_);
        waiting_.reset();
    }
    finished->done.set_value(result);
}
