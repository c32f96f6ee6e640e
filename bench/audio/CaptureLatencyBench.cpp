// Time from handing a tone burst to a sink to the first level pair above the noise floor that
// the loopback capture of that sink delivers. Runs against a private PulseAudio server.
//
//   audio_capture_latency_bench [bursts]     (default 40)

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/CaptureEngine.h"
#include "audio/linux/PulseCaptureSession.h"
#include "support/LogCapture.h"
#include "support/PulseTestServer.h"
#include "support/SineSignal.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t kRate = 48000;
// The null sink is exact: silence is 0, so anything audible stands out.
constexpr float kNoiseFloor = 1e-3f;

// A playback stream with a short target length. It stops after each burst has run out and
// starts again as soon as the next burst fills its prebuffer (the target length, shorter than
// a burst), so a burst is never queued behind earlier audio.
pa_simple* OpenPlayback() {
    const pa_sample_spec sampleSpec{PA_SAMPLE_FLOAT32LE, kRate, 2};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(10000, &sampleSpec));
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, "pixtrel-bench", PA_STREAM_PLAYBACK, PulseTestServer::kSink, "burst",
                      &sampleSpec, nullptr, &attributes, &error);
    if (stream == nullptr) std::fprintf(stderr, "playback: %s\n", pa_strerror(error));
    return stream;
}

void DrainLevels(CaptureEngine& engine) {
    float left;
    float right;
    while (engine.PopLevels(left, right)) {
    }
}

// Milliseconds until the first loud pair, or a negative value when none came within 1 s.
double MeasureBurst(CaptureEngine& engine, pa_simple* playback) {
    SineSignal burst(1000.0, 0.5f, 0.5f, kRate);
    const std::vector<float> samples = burst.Next(kRate / 50);  // 20 ms
    DrainLevels(engine);
    const Clock::time_point written = Clock::now();
    int error = 0;
    if (pa_simple_write(playback, samples.data(), samples.size() * sizeof(float), &error) < 0) {
        return -1.0;
    }
    while (Clock::now() - written < 1s) {
        float left;
        float right;
        while (engine.PopLevels(left, right)) {
            if (left > kNoiseFloor || right > kNoiseFloor) {
                return std::chrono::duration<double, std::milli>(Clock::now() - written).count();
            }
        }
        std::this_thread::sleep_for(200us);
    }
    return -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int bursts = argc > 1 ? std::atoi(argv[1]) : 40;
    PulseTestServer server;
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "cannot start a PulseAudio server: %s\n", error.c_str());
        return 1;
    }
    LogCapture log;
    CaptureEngine engine(log.Log(), CreatePulseCaptureSession);
    engine.Start("", false);
    if (!log.WaitFor("PulseCapture: Loopback capture started, 48000 Hz, 2 channels, 32 bits\n")) {
        std::fprintf(stderr, "capture did not start\n");
        return 1;
    }
    pa_simple* playback = OpenPlayback();
    if (playback == nullptr) return 1;

    std::vector<double> latencies;
    int missed = 0;
    for (int i = 0; i < bursts; ++i) {
        // Let the previous burst pass through and the stream fall back to silence.
        std::this_thread::sleep_for(150ms);
        const double ms = MeasureBurst(engine, playback);
        if (ms < 0) {
            ++missed;
        } else {
            latencies.push_back(ms);
        }
    }
    pa_simple_free(playback);
    engine.Stop();

    if (latencies.empty()) {
        std::fprintf(stderr, "no burst was captured\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double fraction) {
        return latencies[static_cast<std::size_t>(fraction * (latencies.size() - 1))];
    };
    std::printf(
        "write-to-level latency over %zu bursts (%d missed): median %.2f ms, "
        "min %.2f ms, p90 %.2f ms, max %.2f ms\n",
        latencies.size(), missed, at(0.5), latencies.front(), at(0.9), latencies.back());
    return 0;
}
