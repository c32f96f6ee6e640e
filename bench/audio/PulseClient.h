#pragma once

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <cstdint>
#include <string>
#include <vector>

// A connection to the sound server with a main loop on a thread of its own, shared by the
// benchmark's streams: their callbacks run on that thread, which holds the loop's lock.
class PulseClient {
public:
    PulseClient() = default;
    // Stops the loop, then disconnects the streams it was handed and the connection.
    ~PulseClient();
    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    // Connects and starts the loop; an empty string on success, else the reason.
    std::string Connect(const char* name);

    // Connects a new stream with `connect`, called with the loop locked, and waits until it is
    // ready; the client keeps it until its end. Null, and `error` set, on failure.
    template <typename ConnectStream>
    pa_stream* AddStream(const char* name, const pa_sample_spec& sampleFormat,
                         ConnectStream connect, std::string& error);
    // Its owner goes before the client: the loop no longer calls back into it for `stream`.
    void DropCallbacks(pa_stream* stream);

    pa_threaded_mainloop* Loop() const { return loop_; }

    // The name of the default sink's monitor source; empty, and `error` set, when the server
    // does not tell.
    std::string DefaultSinkMonitor(std::string& error);
    // The name the server gives itself; empty, and `error` set, when it does not answer.
    std::string ServerName(std::string& error);

private:
    struct ServerInfo {
        std::string name;
        std::string defaultSink;
    };
    ServerInfo QueryServer(std::string& error);
    pa_stream* NewStream(const char* name, const pa_sample_spec& sampleFormat);
    // With the loop locked: waits until the stream is ready; false when it failed.
    bool WaitReady(pa_stream* stream, std::string& error);
    std::string ServerError() const;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::vector<pa_stream*> streams_;
};

// Buffer attributes that leave every length to the server; a stream sets the ones it chooses.
inline pa_buffer_attr ServerChosenBuffer() {
    const auto chosen = static_cast<std::uint32_t>(-1);
    return {chosen, chosen, chosen, chosen, chosen};
}

template <typename ConnectStream>
pa_stream* PulseClient::AddStream(const char* name, const pa_sample_spec& sampleFormat,
                                  ConnectStream connect, std::string& error) {
    pa_threaded_mainloop_lock(loop_);
    pa_stream* stream = NewStream(name, sampleFormat);
    const bool ready = stream != nullptr && connect(stream) >= 0 && WaitReady(stream, error);
    if (!ready && error.empty()) error = ServerError();
    pa_threaded_mainloop_unlock(loop_);
    return ready ? stream : nullptr;
}
