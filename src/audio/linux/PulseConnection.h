#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <string>

// A private PulseAudio main loop with one context on it, driven by whichever thread uses the
// connection. Every wait for the server is bounded by a time-out and ends early on a stop
// request, so a server that does not answer never holds the caller for long.
class PulseConnection {
public:
    // Waits for the server during set-up (connecting, queries, stream start) at most this long.
    static constexpr unsigned kReplyTimeoutMs = 5000;

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // False when the main loop could not be created; nothing else may be called then.
    bool Valid() const { return loop_ != nullptr; }

    // Any thread: a wait in progress, or the next one, returns at once, and so do all later
    // ones.
    void RequestStop();
    bool StopRequested() const { return stopRequested_; }

    // Connects to the server the environment names (PULSE_SERVER, client.conf, the user's
    // default); never starts one.
    bool Connect(std::string& error);
    void Disconnect();

    // Runs the loop until done() holds; false with `error` on a failed connection, a time-out
    // or a stop request.
    bool RunUntil(const std::function<bool()>& done, unsigned timeoutMs, std::string& error);
    // Runs the loop once: waits up to timeoutMs for events and dispatches them. False with
    // `error` when polling fails.
    bool RunOnce(unsigned timeoutMs, std::string& error);
    // Dispatches what has already arrived, without waiting; false with `error` when polling
    // fails.
    bool RunPending(std::string& error);
    // Waits for a query started with `operation` (may be null: the query was refused) until
    // done() holds; the operation is cancelled when that does not happen, so its callback can
    // no longer run on the caller's freed state.
    bool Complete(pa_operation* operation, const std::function<bool()>& done, std::string& error);

    // Runs the loop for timeoutMs with nothing to wait for but a stop request; true when one
    // came.
    bool WaitForStop(unsigned timeoutMs);

    bool ContextFailed() const;
    // Connected, and the connection has not failed since.
    bool Connected() const { return context_ != nullptr && !ContextFailed(); }
    std::string LastError() const;
    pa_context* Context() const { return context_; }

private:
    // One round of the loop: the events dispatched, or -1 with `error`.
    int Iterate(pa_usec_t timeoutUs, std::string& error);

    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::atomic<bool> stopRequested_ = false;
};
