/*
 * Feeds a SineSignal to a sound server from a background thread. TonePlayer writes it to a
 * playback stream through the PulseAudio simple API. FifoFeeder writes it into a pipe source's
 * FIFO, paced by the steady clock. Each starts its thread in the constructor, and its destructor
 * sets stop_ and joins, which the loop notices before its next chunk.
 */
#include "SineSignal.h"

#include <fcntl.h>
#include <pulse/simple.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <numbers>

TonePlayer::TonePlayer(const std::string& sink, SineSignal signal, std::uint32_t rate,
                       std::uint8_t channels)
    : signal_(signal), thread_([this, sink, rate, channels] { Run(sink, rate, channels); }) {}

TonePlayer::~TonePlayer() {
    stop_ = true;
    thread_.join();
}

void TonePlayer::Run(const std::string& sink, std::uint32_t rate, std::uint8_t channels) {
    const pa_sample_spec sampleSpec{PA_SAMPLE_FLOAT32LE, rate, channels};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // A 200 ms target buffer; the -1 fields leave the rest to the server.
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(200000, &sampleSpec));
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "pixtrel-test", PA_STREAM_PLAYBACK, sink.c_str(),
                                      "tone", &sampleSpec, nullptr, &attributes, &error);
    if (stream == nullptr) {
        // Playing() turns false when the stream cannot be opened or a write fails.
        ok_ = false;
        return;
    }
    // Ten-millisecond chunks: at 48000 Hz, 480 frames, or 3840 bytes of interleaved stereo floats.
    const std::uint32_t chunk = rate / 100;
    while (!stop_) {
        std::vector<float> stereo = signal_.Next(chunk);
        std::vector<float> out;
        if (channels == 1) {
            // Mono keeps only the left sample of each interleaved pair.
            for (std::uint32_t i = 0; i < chunk; ++i) out.push_back(stereo[2 * i]);
        } else {
            out = std::move(stereo);
        }
        if (pa_simple_write(stream, out.data(), out.size() * sizeof(float), &error) < 0) {
            ok_ = false;
            break;
        }
    }
    pa_simple_free(stream);
}

FifoFeeder::FifoFeeder(const std::string& fifo, SineSignal signal, std::uint32_t rate)
    : signal_(signal), thread_([this, fifo, rate] { Run(fifo, rate); }) {}

FifoFeeder::~FifoFeeder() {
    stop_ = true;
    thread_.join();
}

void FifoFeeder::Run(const std::string& fifo, std::uint32_t rate) {
    // The server holds the FIFO open for reading, so this does not block.
    const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    // Setting the flags to 0 clears O_NONBLOCK, so later writes wait for room in the FIFO instead
    // of failing.
    fcntl(fd, F_SETFL, 0);
    const std::uint32_t chunk = rate / 100;
    // A lead of 50 ms: a reader that takes whole quanta at its own clock (PipeWire's pipe
    // source) would otherwise find the FIFO short now and then and fill the gap with silence.
    for (int lead = 0; lead < 5 && !stop_; ++lead) {
        const std::vector<float> samples = signal_.Next(chunk);
        if (write(fd, samples.data(), samples.size() * sizeof(float)) < 0) break;
    }
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
        const std::vector<float> samples = signal_.Next(chunk);
        if (write(fd, samples.data(), samples.size() * sizeof(float)) < 0) break;
        // Advancing a fixed schedule, rather than sleeping 10 ms after each write, keeps the time
        // spent writing from adding up as drift.
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    close(fd);
}
