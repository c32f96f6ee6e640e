#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "visualisation/SpectrumBands.h"

// Stands in for the capture engine's sample ring: hands out the newest samples of `samples`,
// oldest first, with a fixed sample rate.
inline SampleReader ReaderOf(const std::vector<float>& samples, unsigned sampleRate,
                             int* calls = nullptr) {
    return [&samples, sampleRate, calls](float* destination, unsigned maxCount,
                                         unsigned& rate) -> unsigned {
        if (calls) ++*calls;
        rate = sampleRate;
        const std::size_t count = std::min<std::size_t>(maxCount, samples.size());
        std::copy(samples.end() - static_cast<std::ptrdiff_t>(count), samples.end(), destination);
        return static_cast<unsigned>(count);
    };
}

inline std::vector<float> Sine(double frequencyHz, double amplitude, unsigned sampleRate,
                               std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequencyHz *
                                                             static_cast<double>(i) / sampleRate));
    return samples;
}
