#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The settings the per-band processing depends on (from spectrumAnalyzer.*).
struct SpectrumBandOptions {
    unsigned smoothingPct = 30;  // weight of the previous smoothed value, 0..95
    float gain = 2.0f;
    int meterFloorDb = -50;  // maps to an empty bar; below 0
};

// What one band shows: the bar height and the peak marker, both on the 0..1 bar scale.
struct BandValue {
    float bar = 0.0f;
    float peak = 0.0f;
};

// Smoothed level, peak and hold counter of every band, carried from tick to tick.
class SpectrumBandState {
public:
    // Empties the state, so that the next tick starts from zeros (a new capture).
    void Reset();
    // Keeps the state while the band count stays; refills it with zeros when it changes.
    void FitBandCount(std::size_t bandCount);

    // One tick of band `band` (< BandCount()) with this tick's linear `level`: smoothing, gain,
    // decibel mapping and peak hold.
    BandValue Process(std::size_t band, float level, const SpectrumBandOptions& options);

    std::size_t BandCount() const { return smoothed.size(); }

    std::vector<float> smoothed;
    std::vector<float> peak;
    std::vector<std::int32_t> hold;
};
