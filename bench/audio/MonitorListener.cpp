#include "MonitorListener.h"

#include <pulse/sample.h>
#include <pulse/timeval.h>

#include <cmath>

#include "PortRecorder.h"

namespace {

const pa_sample_spec kFormat{PA_SAMPLE_FLOAT32LE, MonitorListener::kRate, 2};
// The player writes exact zeros between bursts; a burst's sine passes this within a sample or
// two.
constexpr float kSoundAbove = 0.01f;

}  // namespace

MonitorListener::MonitorListener(PulseClient& client, unsigned fragmentMs)
    : client_(client), fragmentMs_(fragmentMs) {}

MonitorListener::~MonitorListener() {
    if (stream_ != nullptr) client_.DropCallbacks(stream_);
}

std::string MonitorListener::Start() {
    std::string error;
    const std::string monitor = client_.DefaultSinkMonitor(error);
    if (monitor.empty()) return "record: " + error;
    const pa_stream* added = client_.AddStream(
        "monitor listener", kFormat,
        [this, &monitor](pa_stream* stream) {
            // Its callbacks may come before the client hands the stream back.
            stream_ = stream;
            pa_stream_set_read_callback(stream, &MonitorListener::OnReadable, this);
            pa_buffer_attr attributes = ServerChosenBuffer();
            attributes.fragsize = static_cast<std::uint32_t>(
                pa_usec_to_bytes(fragmentMs_ * PA_USEC_PER_MSEC, &kFormat));
            return pa_stream_connect_record(stream, monitor.c_str(), &attributes,
                                            PA_STREAM_ADJUST_LATENCY);
        },
        error);
    return added != nullptr ? std::string() : "record: " + error;
}

void MonitorListener::Listen() {
    heardNs_ = -1;
    listening_ = true;
}

void MonitorListener::OnReadable(pa_stream*, std::size_t, void* self) {
    static_cast<MonitorListener*>(self)->Read();
}

// Runs on the main loop's thread, which holds the lock.
void MonitorListener::Read() {
    const std::int64_t arrived = MonotonicNow();
    while (pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0) return;
        // Null data is a hole in the stream: nothing to look at, but it is dropped all the same.
        if (data != nullptr && listening_) {
            const auto* samples = static_cast<const float*>(data);
            for (std::size_t i = 0; i < bytes / sizeof(float); ++i) {
                if (std::fabs(samples[i]) > kSoundAbove) {
                    heardNs_ = arrived;
                    listening_ = false;
                    break;
                }
            }
        }
        pa_stream_drop(stream_);
    }
}
