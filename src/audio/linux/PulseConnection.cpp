/*
 * Wraps a private PulseAudio main loop and the one context built on it. Connect creates the
 * context and drives the loop until it is ready. Later waits go through RunUntil, which checks,
 * before each loop round, the stop flag, the caller's condition, context failure and a deadline,
 * in that order. Iterate is the single prepare, poll and dispatch round under RunOnce, RunPending
 * and WaitForStop. Complete pairs a pa_operation with RunUntil and cancels it when the wait fails,
 * so its callback cannot run later. RequestStop sets an atomic flag and wakes the loop, so a
 * blocked poll returns.
 */
#include "audio/linux/PulseConnection.h"

#include <chrono>

namespace {

constexpr const char* kClientName = "Pixtrel";
constexpr const char* kStoppedText = "Stopped";
// Caps RunPending at this many zero-time-out rounds; a round that dispatches nothing ends it
// sooner.
constexpr int kMaxPendingRounds = 16;

}  // namespace

// pa_mainloop_new can fail and return null; Valid reports that, and the destructor then skips the
// free.
PulseConnection::PulseConnection() : loop_(pa_mainloop_new()) {}

PulseConnection::~PulseConnection() {
    // The context was created on this loop's API, so it is released before the loop is freed.
    Disconnect();
    if (loop_ != nullptr) pa_mainloop_free(loop_);
}

void PulseConnection::RequestStop() {
    stopRequested_ = true;
    // Safe from any thread: it only writes to the loop's wake-up pipe.
    pa_mainloop_wakeup(loop_);
}

bool PulseConnection::Connect(std::string& error) {
    context_ = pa_context_new(pa_mainloop_get_api(loop_), kClientName);
    if (context_ == nullptr) {
        error = pa_strerror(PA_ERR_INTERNAL);
        return false;
    }
    // PA_CONTEXT_NOAUTOSPAWN with a null server name: the environment picks the server and none is
    // started. A negative return leaves the reason in the context's errno, which LastError reads.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = LastError();
        return false;
    }
    // Connecting is asynchronous. The loop runs until the state is READY, and a FAILED or
    // TERMINATED state ends the wait early through ContextFailed.
    return RunUntil([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; },
                    kReplyTimeoutMs, error);
}

void PulseConnection::Disconnect() {
    if (context_ == nullptr) return;
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

bool PulseConnection::WaitForStop(unsigned timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string ignored;
    while (!stopRequested_) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // A failed poll ends the wait, but it still reports true when a stop arrived meanwhile.
        if (!RunOnce(static_cast<unsigned>(left), ignored)) return stopRequested_;
    }
    return true;
}

bool PulseConnection::ContextFailed() const {
    // PA_CONTEXT_IS_GOOD holds only for the connecting states and READY, so UNCONNECTED, FAILED
    // and TERMINATED all count as failed.
    return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
}

std::string PulseConnection::LastError() const {
    const int code = context_ != nullptr ? pa_context_errno(context_) : PA_ERR_INTERNAL;
    // An errno of PA_OK, a failure that left no code, is told as PA_ERR_UNKNOWN, so the text never
    // reads as success.
    return pa_strerror(code != PA_OK ? code : PA_ERR_UNKNOWN);
}

int PulseConnection::Iterate(pa_usec_t timeoutUs, std::string& error) {
    int dispatched = -1;
    // The three steps of one loop iteration, done one by one; any step's failure is reported as a
    // generic I/O error.
    if (pa_mainloop_prepare(loop_, static_cast<int>(timeoutUs)) < 0 ||
        pa_mainloop_poll(loop_) < 0 || (dispatched = pa_mainloop_dispatch(loop_)) < 0) {
        error = pa_strerror(PA_ERR_IO);
        return -1;
    }
    return dispatched;
}

bool PulseConnection::RunOnce(unsigned timeoutMs, std::string& error) {
    // Milliseconds to microseconds: kReplyTimeoutMs of 5000 becomes 5,000,000.
    return Iterate(static_cast<pa_usec_t>(timeoutMs) * PA_USEC_PER_MSEC, error) >= 0;
}

bool PulseConnection::RunPending(std::string& error) {
    // Bounded, so that a server that never stops sending cannot hold the caller here.
    for (int round = 0; round < kMaxPendingRounds; ++round) {
        const int dispatched = Iterate(0, error);
        if (dispatched < 0) return false;
        if (dispatched == 0) break;
    }
    return true;
}

bool PulseConnection::RunUntil(const std::function<bool()>& done, unsigned timeoutMs,
                               std::string& error) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A stop is checked before done(), so it wins even when the condition already holds.
        if (stopRequested_) {
            error = kStoppedText;
            return false;
        }
        if (done()) return true;
        // Checked after done(), so a condition met just as the context failed still counts as
        // success.
        if (ContextFailed()) {
            error = LastError();
            return false;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            error = pa_strerror(PA_ERR_TIMEOUT);
            return false;
        }
        if (!RunOnce(static_cast<unsigned>(left), error)) return false;
    }
}

bool PulseConnection::Complete(pa_operation* operation, const std::function<bool()>& done,
                               std::string& error) {
    if (operation == nullptr) {
        error = LastError();
        return false;
    }
    const bool completed = RunUntil(done, kReplyTimeoutMs, error);
    // Cancelled before the caller's state goes away, because an unfinished operation could still
    // call back into it.
    if (!completed) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return completed;
}
