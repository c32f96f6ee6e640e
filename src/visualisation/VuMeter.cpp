#include "visualisation/VuMeter.h"

#include "common/MeterMath.h"
#include "visualisation/FiniteLevel.h"

float SmoothLevel(float previous, float level, unsigned smoothingPct) {
    return SmoothFiniteLevel(previous, level, static_cast<float>(smoothingPct));
}

float ApplyMeterGain(float smoothed, float gain) {
    const float level = smoothed * gain;
    if (level > 1.0f) return 1.0f;
    if (!(level >= 0.0f)) return 0.0f;
    return level;
}

void VuMeter::ResetLevels() {
    smoothedLeft = smoothedRight = 0.0f;
    peakLeft = peakRight = 0.0f;
    holdLeft = holdRight = 0;
}

void VuMeter::Update(const std::optional<LevelPair>& newest, std::uint32_t ledCount,
                     const VuMeterOptions& options) {
    // Without a new pair the smoothed levels stay exactly as they are (smoothing a value with
    // itself could drift by a rounding step and restart the peak hold).
    if (newest) {
        smoothedLeft = SmoothLevel(smoothedLeft, newest->left, options.smoothingPct);
        smoothedRight = SmoothLevel(smoothedRight, newest->right, options.smoothingPct);
    }

    const float floorDb = static_cast<float>(options.meterFloorDb);
    const float left = LevelToMeterFraction(ApplyMeterGain(smoothedLeft, options.gain), floorDb);
    const float right = LevelToMeterFraction(ApplyMeterGain(smoothedRight, options.gain), floorDb);

    // Each channel keeps its own peak, also when the strip shows the mix.
    UpdatePeakHold(left, peakLeft, holdLeft);
    UpdatePeakHold(right, peakRight, holdRight);

    frame.resize(ledCount, Ws2812Color{0, 0, 0});
    LayoutMeterBars(frame, left, right, peakLeft, peakRight, options.layout);
}
