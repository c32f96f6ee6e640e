#pragma once

#include <cstdint>

#include "common/Ws2812Color.h"
#include "visualisation/SpectrumBandState.h"
#include "visualisation/SpectrumBands.h"

// The settings one spectrum tick depends on (from spectrumAnalyzer.*).
struct SpectrumOptions {
    unsigned ledsPerBand = 8;
    bool peakDetect = true;
    bool alternateDirection = false;  // every odd band grows downwards (serpentine wiring)
    unsigned minFreqHz = 40;
    unsigned maxFreqHz = 16000;
    SpectrumBandOptions bands;
};

// How the strip is divided: bandCount bars of ledsPerBand LEDs from LED 0; the LEDs after the
// last whole bar stay black.
struct BandLayout {
    std::uint32_t ledsPerBand = 0;
    std::uint32_t bandCount = 0;
};
BandLayout ComputeBandLayout(std::uint32_t ledCount, unsigned ledsPerBand);

// One band's bar on frame[first .. first + count - 1]; see DrawGradientBar.
void DrawBand(Ws2812Frame& frame, std::uint32_t first, std::uint32_t count, float value, float peak,
              bool reverse, bool peakDetect);

// The spectrum page's computation: analysis, per-band processing and the bar layout.
class SpectrumDisplay {
public:
    // Called when the capture starts: the next tick starts from zeros.
    void ResetBandState() { bands.Reset(); }

    // One tick: analyses the newest samples and rebuilds the frame with `ledCount` LEDs.
    void Update(std::uint32_t ledCount, const SpectrumOptions& options,
                const SampleReader& readSamples);

    // The strip image of the last tick at full scale, before the brightness cap.
    const Ws2812Frame& Frame() const { return frame; }
    const SpectrumBandState& Bands() const { return bands; }
    const SpectrumAnalysis& Analysis() const { return analysis; }

private:
    SpectrumAnalysis analysis;
    SpectrumBandState bands;
    Ws2812Frame frame;
};
