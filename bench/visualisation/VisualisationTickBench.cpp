// Cost of one timer tick of each audio page without the serial write: the spectrum tick
// (window, 2048-point FFT, bands, per-band processing, bar layout, brightness cap; with and
// without new samples), its transform on its own, and the VU meter tick (level maths, bar
// layout, brightness cap). The shortest update interval is 15 ms,
// and both run on the GUI thread, so a tick must stay far below that.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "visualisation/BrightnessCap.h"
#include "visualisation/Fft.h"
#include "visualisation/PreviewGeometry.h"
#include "visualisation/RealFft.h"
#include "visualisation/SpectrumDisplay.h"
#include "visualisation/VuMeter.h"

namespace {

std::vector<float> Music(unsigned sampleRate) {
    std::mt19937 random(42);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> samples(4096);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        samples[i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 110 * t) +
                                        0.2 * std::sin(2 * std::numbers::pi * 2500 * t)) +
                     noise(random);
    }
    return samples;
}

// A ring stand-in over fixed samples; each read counts as new samples unless `fresh` is false.
SampleReader RingOf(const std::vector<float>& samples, unsigned sampleRate, bool fresh) {
    return [&samples, sampleRate, fresh, serial = std::uint64_t{1}](
               float* destination, unsigned maxCount, unsigned& rate,
               std::uint64_t& newest) mutable {
        if (fresh) ++serial;
        newest = serial;
        rate = sampleRate;
        const std::size_t count = std::min<std::size_t>(maxCount, samples.size());
        std::copy(samples.end() - static_cast<std::ptrdiff_t>(count), samples.end(), destination);
        return static_cast<unsigned>(count);
    };
}

void RunSpectrumTicks(benchmark::State& state, bool newSamples) {
    const auto ledCount = static_cast<std::uint32_t>(state.range(0));
    const unsigned sampleRate = 48000;
    const std::vector<float> samples = Music(sampleRate);
    const SampleReader reader = RingOf(samples, sampleRate, newSamples);
    SpectrumOptions options;  // the defaults: 8 LEDs per band, 40..16000 Hz, peak markers
    SpectrumDisplay display;
    for (auto _ : state) {
        display.Update(ledCount, options, reader);
        Ws2812Frame capped = CapBrightness(display.Frame(), 20);
        benchmark::DoNotOptimize(capped.data());
    }
}

// A tick after new audio arrived: the window is transformed.
void SpectrumTick(benchmark::State& state) {
    RunSpectrumTicks(state, true);
}
BENCHMARK(SpectrumTick)->Arg(300)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A tick without new audio (a tick faster than the packets, or a stalled stream): the last
// band levels are reused; only the per-band processing and the bars are done.
void SpectrumTickNoNewSamples(benchmark::State& state) {
    RunSpectrumTicks(state, false);
}
BENCHMARK(SpectrumTickNoNewSamples)->Arg(300)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The transform alone on a windowed 2048-sample block: the complex transform with a zero
// imaginary part against the real-input one in both precisions.
std::vector<float> WindowedBlock() {
    std::vector<float> block = Music(48000);
    block.resize(kFftSize);
    std::vector<float> window(kFftSize);
    FillHannWindow(window);
    for (std::size_t i = 0; i < kFftSize; ++i) block[i] *= window[i];
    return block;
}

void ComplexTransform(benchmark::State& state) {
    const std::vector<float> block = WindowedBlock();
    std::vector<float> re(kFftSize), im(kFftSize);
    for (auto _ : state) {
        std::copy(block.begin(), block.end(), re.begin());
        std::fill(im.begin(), im.end(), 0.0f);
        Fft(re, im);
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
    }
}
BENCHMARK(ComplexTransform)->Unit(benchmark::kMicrosecond);

template <typename Real>
void RealInputTransform(benchmark::State& state) {
    const std::vector<float> block = WindowedBlock();
    std::vector<float> re(kFftSize / 2 + 1), im(kFftSize / 2 + 1);
    RealFft<Real> fft(kFftSize);
    for (auto _ : state) {
        fft.Transform(block, re, im);
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
    }
}
BENCHMARK(RealInputTransform<float>)->Unit(benchmark::kMicrosecond);
BENCHMARK(RealInputTransform<double>)->Unit(benchmark::kMicrosecond);

void VuTick(benchmark::State& state) {
    const auto ledCount = static_cast<std::uint32_t>(state.range(0));
    VuMeterOptions options;
    options.smoothingPct = 30;
    VuMeter meter;
    float level = 0.0f;
    for (auto _ : state) {
        level = level > 0.9f ? 0.05f : level + 0.01f;
        meter.Update(LevelPair{level, level * 0.8f}, ledCount, options);
        Ws2812Frame capped = CapBrightness(meter.Frame(), 20);
        benchmark::DoNotOptimize(capped.data());
    }
}
BENCHMARK(VuTick)->Arg(300)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The previews are drawn only while their page is on screen; their geometry for a typical
// page size.
void MeterPreviewGeometry(benchmark::State& state) {
    const auto ledCount = static_cast<std::uint32_t>(state.range(0));
    const Ws2812Frame frame(ledCount, Ws2812Color{0, 255, 0});
    for (auto _ : state) {
        PreviewPicture picture = MeterPreview(frame, ledCount, 560, 220);
        benchmark::DoNotOptimize(picture.rects.data());
    }
}
BENCHMARK(MeterPreviewGeometry)->Arg(300)->Arg(5000)->Unit(benchmark::kMicrosecond);

void SpectrumPreviewGeometry(benchmark::State& state) {
    const auto ledCount = static_cast<std::uint32_t>(state.range(0));
    const Ws2812Frame frame(ledCount, Ws2812Color{0, 255, 0});
    for (auto _ : state) {
        PreviewPicture picture = SpectrumPreview(frame, ledCount, 8, true, 560, 220);
        benchmark::DoNotOptimize(picture.rects.data());
    }
}
BENCHMARK(SpectrumPreviewGeometry)->Arg(300)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
