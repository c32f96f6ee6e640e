#include "TonePlayer.h"

#include <pulse/sample.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// How a burst's onset gets its time on CLOCK_MONOTONIC:
//
// The stream is written without a gap from its first frame on, so a frame's index fixes its
// place in the stream: frame i is i / rate after frame 0. A timing update asks the server for
// the stream's read index (the first frame the sink has not taken yet) and the sink's latency
// (how long the sink takes to play a frame it has just taken). The snapshot was taken on the
// server between sending the request and receiving the reply, both read on CLOCK_MONOTONIC;
// on a local socket that is a few tens of microseconds, and the midpoint stands for it. Frame
// i then reaches the sink at
//     midpoint + sink latency + (i - read index) / rate.
// A server may answer from figures it took a little earlier (PipeWire's PulseAudio server
// refreshes them every few milliseconds), which makes the estimate late, never early; so the
// figure is the earliest estimate of updates spread over a span longer than that refresh,
// each with a short round trip. Only updates taken while the stream plays count (before its
// prebuffer is full, or in an underrun, the read index stands still). The libpulse time stamp of a
// snapshot is not used: it is on the wall clock, and the interpolated stream time follows a
// smoother that needs a while after the start to settle. A null sink plays on the system clock, so
// the time lines do not drift apart during a run.
//
// "Reaches the sink" is the sink's play time. A null sink renders ahead by its latency and
// its monitor receives each block when it is rendered, so a capture of the monitor may see a
// sample up to one sink block before its play time; the sink's block follows the smallest
// latency that a client of the sink or of its monitor asks for.

namespace {

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const pa_sample_spec kFormat{PA_SAMPLE_FLOAT32LE, TonePlayer::kRate, 2};
// Longer than a PipeWire quantum of 1024 frames, so that a fresh answer is among them.
constexpr std::int64_t kTimingSpanNs = 30'000'000;
constexpr std::int64_t kRoundTripLimitNs = 1'000'000;

}  // namespace

TonePlayer::TonePlayer(PulseClient& client, unsigned latencyMs)
    : client_(client), loop_(client.Loop()), latencyMs_(latencyMs) {}

TonePlayer::~TonePlayer() {
    if (stream_ != nullptr) client_.DropCallbacks(stream_);
}

std::string TonePlayer::Start() {
    std::string error;
    const pa_stream* added = client_.AddStream(
        "tone bursts", kFormat,
        [this](pa_stream* stream) {
            // Its callbacks may come before the client hands the stream back.
            stream_ = stream;
            pa_stream_set_write_callback(stream, &TonePlayer::OnWritable, this);
            pa_buffer_attr attributes = ServerChosenBuffer();
            attributes.tlength =
                static_cast<std::uint32_t>(pa_usec_to_bytes(latencyMs_ * 1000, &kFormat));
            return pa_stream_connect_playback(stream, nullptr, &attributes,
                                              PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
        },
        error);
    return added != nullptr ? std::string() : "playback: " + error;
}

void TonePlayer::OnWritable(pa_stream*, std::size_t bytes, void* self) {
    static_cast<TonePlayer*>(self)->Fill(bytes);
}

// Runs on the main loop's thread, which holds the lock.
void TonePlayer::Fill(std::size_t bytes) {
    const std::size_t frames = bytes / pa_frame_size(&kFormat);
    if (frames == 0) return;
    std::vector<float> samples(frames * 2, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint64_t index = written_ + i;
        if (index < burstStart_ || index >= burstEnd_) continue;
        const float value =
            burstAmplitude_ *
            static_cast<float>(std::sin(burstStep_ * static_cast<double>(index - burstStart_)));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    pa_stream_write(stream_, samples.data(), samples.size() * sizeof(float), nullptr, 0,
                    PA_SEEK_RELATIVE);
    written_ += frames;
}

std::uint64_t TonePlayer::ScheduleBurst(double frequencyHz, float amplitude,
                                        std::uint32_t delayFrames, std::uint32_t lengthFrames) {
    pa_threaded_mainloop_lock(loop_);
    burstStart_ = written_ + delayFrames;
    burstEnd_ = burstStart_ + lengthFrames;
    burstStep_ = 2.0 * std::numbers::pi * frequencyHz / kRate;
    burstAmplitude_ = amplitude;
    const std::uint64_t start = burstStart_;
    pa_threaded_mainloop_unlock(loop_);
    return start;
}

std::uint64_t TonePlayer::FramesWritten() {
    pa_threaded_mainloop_lock(loop_);
    const std::uint64_t written = written_;
    pa_threaded_mainloop_unlock(loop_);
    return written;
}

void TonePlayer::OnTimingUpdated(pa_stream*, int success, void* self) {
    auto* player = static_cast<TonePlayer*>(self);
    player->timingReplyNs_ = MonotonicNs();
    player->timingSuccess_ = success != 0;
    pa_threaded_mainloop_signal(player->loop_, 0);
}

std::optional<std::int64_t> TonePlayer::PlayTimeNs(std::uint64_t index) {
    const std::int64_t frameBytes = static_cast<std::int64_t>(pa_frame_size(&kFormat));
    std::optional<std::int64_t> earliest;
    const std::int64_t until = MonotonicNs() + kTimingSpanNs;
    for (int attempt = 0; attempt < 200 && (!earliest || MonotonicNs() < until); ++attempt) {
        pa_threaded_mainloop_lock(loop_);
        timingReplyNs_ = -1;
        const std::int64_t sent = MonotonicNs();
        pa_operation* update =
            pa_stream_update_timing_info(stream_, &TonePlayer::OnTimingUpdated, this);
        if (update == nullptr) {
            pa_threaded_mainloop_unlock(loop_);
            return std::nullopt;
        }
        while (timingReplyNs_ < 0 && pa_operation_get_state(update) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop_);
        pa_operation_unref(update);
        const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
        if (timingSuccess_ && timingReplyNs_ > 0 && timing != nullptr && timing->playing &&
            !timing->read_index_corrupt && timingReplyNs_ - sent < kRoundTripLimitNs) {
            const std::int64_t midpoint = (sent + timingReplyNs_) / 2;
            const std::int64_t ahead =
                static_cast<std::int64_t>(index) - timing->read_index / frameBytes;
            const std::int64_t estimate = midpoint +
                                          static_cast<std::int64_t>(timing->sink_usec) * 1000 +
                                          ahead * 1000000000 / static_cast<std::int64_t>(kRate);
            if (!earliest || estimate < *earliest) earliest = estimate;
        }
        pa_threaded_mainloop_unlock(loop_);
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return earliest;
}
