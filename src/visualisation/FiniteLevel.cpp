#include "visualisation/FiniteLevel.h"

#include <cmath>
#include <limits>

float SmoothFiniteLevel(float previous, float level, float keepPct) {
    const float kept = FiniteOrZero(previous);
    const float taken = FiniteOrZero(level);
    const float smoothed = (keepPct * kept + (100.0f - keepPct) * taken) * 0.01f;
    if (std::isfinite(smoothed)) return smoothed;
    // Only huge finite values get here: the weighted sum overflowed in float, while the mean
    // itself lies between the two values and fits once formed in double.
    const double wide =
        (static_cast<double>(keepPct) * kept + (100.0 - static_cast<double>(keepPct)) * taken) *
        0.01;
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (wide > kLargest) return std::numeric_limits<float>::max();
    if (wide < -kLargest) return -std::numeric_limits<float>::max();
    return static_cast<float>(wide);
}
