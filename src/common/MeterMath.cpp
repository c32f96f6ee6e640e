/*
 * Maps a level onto a decibel meter scale, and moves a peak marker on by one tick per call.
 */
#include "common/MeterMath.h"

#include <cmath>

float LevelToMeterFraction(float level, float floorDb) {
    // The negated test also sends NaN to 0.
    if (!(level > 0.0f)) return 0.0f;
    float db = static_cast<float>(20.0 * std::log10(static_cast<double>(level)));
    if (db > 0.0f) db = 0.0f;
    if (db < floorDb) return 0.0f;
    // With floorDb -60, a level of 0.1 is -20 dB, which gives 40/60 = 0.67.
    return (db - floorDb) / -floorDb;
}

void UpdatePeakHold(float value, float& peak, int& hold) {
    if (value >= peak) {
        peak = value;
        hold = kPeakHoldTicks;
    } else if (hold > 0) {
        --hold;
    } else {
        peak -= kPeakFallPerTick;
        if (peak < 0.0f) peak = 0.0f;
    }
}
