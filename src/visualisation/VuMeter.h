#pragma once

#include <cstdint>
#include <optional>

#include "common/Ws2812Color.h"
#include "visualisation/MeterLayout.h"

// The settings one meter tick depends on (from audioVisualisation.*).
struct VuMeterOptions {
    unsigned smoothingPct = 0;  // weight of the previous smoothed value, 0..95
    float gain = 1.5f;
    int meterFloorDb = -40;  // maps to the bottom of the bar; below 0
    MeterLayoutOptions layout;
};

// One linear RMS pair as the capture engine delivers it.
struct LevelPair {
    float left = 0.0f;
    float right = 0.0f;
};

// Exponential smoothing in percent: (p * previous + (100 - p) * level) / 100; p = 0 follows the
// level at once.
float SmoothLevel(float previous, float level, unsigned smoothingPct);

// Applies the gain to a smoothed level and keeps the result a valid level in 0..1 (NaN -> 0).
float ApplyMeterGain(float smoothed, float gain);

// The VU meter's computation: smoothing, gain, decibel mapping, peak hold and the bar layout.
// The page owns one and feeds it the newest level pair of each tick.
class VuMeter {
public:
    // Back to silence: called on every successful start of the capture.
    void ResetLevels();

    // One tick. `newest` is the last pair the engine delivered since the previous tick (none:
    // the smoothed levels stay as they are). `ledCount` resizes the frame, keeping old colours
    // where the layout does not overwrite them.
    void Update(const std::optional<LevelPair>& newest, std::uint32_t ledCount,
                const VuMeterOptions& options);

    // The strip image of the last tick at full scale, before the brightness cap.
    const Ws2812Frame& Frame() const { return frame; }

    float smoothedLeft = 0.0f;
    float smoothedRight = 0.0f;
    float peakLeft = 0.0f;
    float peakRight = 0.0f;
    std::int32_t holdLeft = 0;
    std::int32_t holdRight = 0;

private:
    Ws2812Frame frame;
};
