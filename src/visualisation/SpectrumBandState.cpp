/*
 * Carries each band's smoothed level, peak and hold counter across ticks. FitBandCount must size
 * the vectors before Process indexes them. After Reset the vectors are empty, so the next
 * FitBandCount with any band sees a changed count and refills zeros.
 */
#include "visualisation/SpectrumBandState.h"

#include "common/MeterMath.h"
#include "visualisation/FiniteLevel.h"

void SpectrumBandState::Reset() {
    smoothed.clear();
    peak.clear();
    hold.clear();
}

void SpectrumBandState::FitBandCount(std::size_t bandCount) {
    // An unchanged count keeps every band's history; any change discards it all.
    if (smoothed.size() == bandCount) return;
    smoothed.assign(bandCount, 0.0f);
    peak.assign(bandCount, 0.0f);
    hold.assign(bandCount, 0);
}

BandValue SpectrumBandState::Process(std::size_t band, float level,
                                     const SpectrumBandOptions& options) {
    smoothed[band] =
        SmoothFiniteLevel(smoothed[band], level, static_cast<float>(options.smoothingPct));

    float gained = smoothed[band] * options.gain;
    // Only the top is clipped here, to 1, before the decibel mapping.
    if (gained > 1.0f) gained = 1.0f;

    const float bar = LevelToMeterFraction(gained, static_cast<float>(options.meterFloorDb));
    UpdatePeakHold(bar, peak[band], hold[band]);
    return {bar, peak[band]};
}
