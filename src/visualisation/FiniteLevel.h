#pragma once

#include <cmath>

// Exponential smoothing in percent, (keep * previous + (100 - keep) * level) / 100, that never
// leaves NaN or infinity behind: a level that is not finite counts as silence, and the sum is
// formed in double so that a huge but finite level cannot overflow to infinity. The smoothed
// state is carried from tick to tick, so one bad value would otherwise stay for good.
float SmoothFiniteLevel(float previous, float level, float keepPct);

// `value`, or 0 when it is NaN or infinite. Inline: the spectrum calls it for every sample.
inline float FiniteOrZero(float value) {
    return std::isfinite(value) ? value : 0.0f;
}
