#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "visualisation/SpectrumBands.h"

// A serial no reader has handed out before, so that every read counts as new samples.
inline std::uint64_t FreshSerial() {
    static std::uint64_t last = 0;
    return ++last;
}

// Stands in for the capture engine's sample ring: hands out the newest samples of `samples`,
// oldest first, with a fixed sample rate, as if new ones had arrived before every read.
inline SampleReader ReaderOf(const std::vector<float>& samples, unsigned sampleRate,
                             int* calls = nullptr) {
    return [&samples, sampleRate, calls](float* destination, unsigned maxCount, unsigned& rate,
                                         std::uint64_t& serial) -> unsigned {
        if (calls) ++*calls;
        rate = sampleRate;
        serial = FreshSerial();
        const std::size_t count = std::min<std::size_t>(maxCount, samples.size());
        std::copy(samples.end() - static_cast<std::ptrdiff_t>(count), samples.end(), destination);
        return static_cast<unsigned>(count);
    };
}

// A sample ring whose serial the test sets: other samples under the same serial show whether
// the analysis read them again.
struct SettableRing {
    std::vector<float> samples;
    unsigned sampleRate = 48000;
    std::uint64_t serial = 1;

    SampleReader Reader() {
        return [this](float* destination, unsigned maxCount, unsigned& rate,
                      std::uint64_t& newest) -> unsigned {
            rate = sampleRate;
            newest = serial;
            const std::size_t count = std::min<std::size_t>(maxCount, samples.size());
            std::copy(samples.end() - static_cast<std::ptrdiff_t>(count), samples.end(),
                      destination);
            return static_cast<unsigned>(count);
        };
    }
};

inline std::vector<float> Sine(double frequencyHz, double amplitude, unsigned sampleRate,
                               std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequencyHz *
                                                             static_cast<double>(i) / sampleRate));
    return samples;
}
