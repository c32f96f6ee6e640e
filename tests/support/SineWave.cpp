// The signal alone, without its players, so that it builds on every platform.
#include <cmath>
#include <numbers>

#include "SineSignal.h"

std::vector<float> SineSignal::Next(std::uint32_t frames) {
    std::vector<float> samples(2 * static_cast<std::size_t>(frames));
    for (std::uint32_t i = 0; i < frames; ++i, ++position_) {
        const double phase = 2.0 * std::numbers::pi * frequency_ * static_cast<double>(position_) /
                             static_cast<double>(rate_);
        const double value = std::sin(phase);
        samples[2 * i] = static_cast<float>(left_ * value);
        samples[2 * i + 1] = static_cast<float>(right_ * value);
    }
    return samples;
}
