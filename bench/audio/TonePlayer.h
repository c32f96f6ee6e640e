#pragma once

#include <pulse/stream.h>

#include <cstdint>
#include <optional>
#include <string>

#include "PulseClient.h"

// A playback stream to the default sink that never stops: silence, with tone bursts placed at
// chosen sample positions. It tells when a given sample reaches the sink on CLOCK_MONOTONIC.
class TonePlayer {
public:
    static constexpr std::uint32_t kRate = 48000;

    // `latencyMs`: the stream's target length. Keep it above what the program under test asks
    // for, so that the sink's block size follows the program's request and not the player's.
    TonePlayer(PulseClient& client, unsigned latencyMs);
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    // Starts the stream on the client's connection; an empty string on success, else the
    // reason.
    std::string Start();

    // Places a burst of `lengthFrames` frames of a sine at `frequencyHz` and `amplitude` so that
    // it starts `delayFrames` after the last frame written so far. Returns the index of its
    // first frame.
    std::uint64_t ScheduleBurst(double frequencyHz, float amplitude, std::uint32_t delayFrames,
                                std::uint32_t lengthFrames);

    // Frames handed to the server so far.
    std::uint64_t FramesWritten();

    // When frame `index` reaches the sink, in nanoseconds on CLOCK_MONOTONIC; empty while the
    // stream does not play yet.
    std::optional<std::int64_t> PlayTimeNs(std::uint64_t index);

private:
    static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void OnTimingUpdated(pa_stream* stream, int success, void* self);
    void Fill(std::size_t bytes);

    PulseClient& client_;
    pa_threaded_mainloop* loop_;
    unsigned latencyMs_;
    pa_stream* stream_ = nullptr;

    // Guarded by the main loop's lock.
    std::uint64_t written_ = 0;
    std::uint64_t burstStart_ = 0;
    std::uint64_t burstEnd_ = 0;
    double burstStep_ = 0.0;  // radians per frame
    float burstAmplitude_ = 0.0f;
    std::int64_t timingReplyNs_ = -1;
    bool timingSuccess_ = false;
};
