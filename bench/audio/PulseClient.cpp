/*
 * Connects to the sound server through a main loop that runs on its own thread, creates streams on
 * that connection and asks the server for its name and default sink. Connect must come first,
 * because every other method uses the loop and the context it sets up. Each state callback and
 * server reply only signals the loop. The waiting thread holds the loop's lock, and
 * pa_threaded_mainloop_wait releases it while blocked. After each signal the waiter reads the
 * state again and decides whether to keep waiting. The destructor stops the loop before it takes
 * down the streams and the context.
 */
#include "PulseClient.h"

#include <pulse/error.h>
#include <pulse/introspect.h>

namespace {

// Wakes every thread blocked in pa_threaded_mainloop_wait without waiting for it to accept, so a
// waiter must read its condition again after each wake.
void Signal(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

}  // namespace

PulseClient::~PulseClient() {
    // The loop thread stops first, so no callback can run while the streams and the context are
    // released.
    if (loop_ != nullptr) pa_threaded_mainloop_stop(loop_);
    for (pa_stream* stream : streams_) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    if (context_ != nullptr) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
}

std::string PulseClient::Connect(const char* name) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return "no main loop";
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), name);
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { Signal(static_cast<pa_threaded_mainloop*>(loop)); },
        loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return "connect: " + ServerError();
    // Taking the lock before the start keeps the context's first state change from being signalled
    // before this thread reaches the wait.
    pa_threaded_mainloop_lock(loop_);
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_unlock(loop_);
        return "main loop did not start";
    }
    std::string error;
    // One pass per state change; the loop ends on READY, or on FAILED or TERMINATED, which are not
    // good states.
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            error = "server: " + ServerError();
            break;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    pa_threaded_mainloop_unlock(loop_);
    return error;
}

// The caller holds the loop's lock. The stream goes into streams_ before it connects, so the
// destructor releases it even when connecting fails.
pa_stream* PulseClient::NewStream(const char* name, const pa_sample_spec& sampleFormat) {
    pa_stream* stream = pa_stream_new(context_, name, &sampleFormat, nullptr);
    if (stream == nullptr) return nullptr;
    streams_.push_back(stream);
    pa_stream_set_state_callback(
        stream, [](pa_stream*, void* loop) { Signal(static_cast<pa_threaded_mainloop*>(loop)); },
        loop_);
    return stream;
}

// Clearing both callbacks under the lock means none is running when this returns, and none starts
// afterwards.
void PulseClient::DropCallbacks(pa_stream* stream) {
    pa_threaded_mainloop_lock(loop_);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_threaded_mainloop_unlock(loop_);
}

bool PulseClient::WaitReady(pa_stream* stream, std::string& error) {
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(state)) {
            error = ServerError();
            return false;
        }
        pa_threaded_mainloop_wait(loop_);
    }
}

PulseClient::ServerInfo PulseClient::QueryServer(std::string& error) {
    // The reply callback fills this struct on the stack and sets `done`; this thread reads both
    // under the loop's lock.
    struct Query {
        pa_threaded_mainloop* loop;
        bool done = false;
        ServerInfo info;
    } query{loop_, false, {}};
    pa_threaded_mainloop_lock(loop_);
    pa_operation* operation = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* query = static_cast<Query*>(data);
            if (info != nullptr) {
                if (info->server_name != nullptr) query->info.name = info->server_name;
                if (info->default_sink_name != nullptr)
                    query->info.defaultSink = info->default_sink_name;
            }
            query->done = true;
            Signal(query->loop);
        },
        &query);
    // A null operation means the request was not sent, so `done` stays false and the context's
    // error is reported.
    if (operation != nullptr) {
        // The loop also stops when the operation ends without a reply, so it cannot wait forever.
        while (!query.done && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop_);
        pa_operation_unref(operation);
    }
    // An answer that carries no server info still sets `done`, so the fields stay empty and
    // `error` is not set here.
    if (!query.done) error = ServerError();
    pa_threaded_mainloop_unlock(loop_);
    return query.info;
}

std::string PulseClient::DefaultSinkMonitor(std::string& error) {
    const ServerInfo server = QueryServer(error);
    // An existing error is kept. A sink named "out" gives "out.monitor".
    if (server.defaultSink.empty() && error.empty()) error = "no default sink";
    return server.defaultSink.empty() ? std::string() : server.defaultSink + ".monitor";
}

std::string PulseClient::ServerName(std::string& error) {
    return QueryServer(error).name;
}

std::string PulseClient::ServerError() const {
    return pa_strerror(pa_context_errno(context_));
}
