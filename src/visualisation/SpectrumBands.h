#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "visualisation/RealFft.h"

// Fixed sizes of the analysis.
inline constexpr std::size_t kFftSize = 2048;
inline constexpr unsigned kHighestBin = 1023;            // bin 0 (DC) is never used
inline constexpr float kMagnitudeScale = 1.0f / 512.0f;  // full-scale sine at a bin centre ~ 1

// Hands out the newest mono samples, oldest first: copies at most `maxCount` into
// `destination`, returns how many, and reports the sample rate (0 while unknown) and the
// serial of the newest sample (how many were appended in all), which stays the same as long as
// no new sample arrives. The capture engine's GetLatestSamples has this shape.
using SampleReader = std::function<unsigned(float* destination, unsigned maxCount,
                                            unsigned& sampleRate, std::uint64_t& serial)>;

// The frequency span the bands divide, after fitting it to the sample rate: the upper edge is
// cut to the Nyquist frequency, and a lower edge at or above the upper one moves to half of it.
struct FrequencySpan {
    double minHz = 0.0;
    double maxHz = 0.0;
};
FrequencySpan FitFrequencySpan(double sampleRate, double minHz, double maxHz);

// FFT bins lo .. hi - 1 of one band. Bands are evenly spaced on a logarithmic axis from
// span.minHz to span.maxHz; every band has at least one bin, within 1 .. 1023.
struct BinRange {
    unsigned lo = 0;
    unsigned hi = 0;
    friend bool operator==(const BinRange&, const BinRange&) = default;
};
BinRange BandBins(unsigned band, unsigned bandCount, double sampleRate, const FrequencySpan& span);

// The largest scaled magnitude sqrt(re^2 + im^2) / 512 over the bins of `bins`.
float BandMagnitude(const float* re, const float* im, const BinRange& bins);

// Owns the window table and the FFT work buffers, allocated once.
class SpectrumAnalysis {
public:
    SpectrumAnalysis();

    // Fills levels[b] with the linear magnitude of band b (levels.size() bands) of the newest
    // kFftSize samples. All zeros when no samples or no sample rate are available yet; when
    // fewer samples exist, the older part of the window is silence. While the reader's serial,
    // the sample rate, the band count and the span stay as they were, no sample is new and the
    // last levels are handed out again without a transform.
    void ComputeBandLevels(std::vector<float>& levels, const SampleReader& readSamples,
                           unsigned minFreqHz, unsigned maxFreqHz);

    const std::vector<float>& Window() const { return window; }
    // How many times the samples were transformed, for checks that a tick reused the last one.
    std::uint64_t TransformsRun() const { return transformsRun; }

private:
    // What the bands' bins depend on.
    struct BinsKey {
        unsigned sampleRate = 0;
        std::size_t bandCount = 0;
        unsigned minFreqHz = 0;
        unsigned maxFreqHz = 0;
        friend bool operator==(const BinsKey&, const BinsKey&) = default;
    };
    // What the last levels were computed from.
    struct Source {
        std::uint64_t serial = 0;
        BinsKey bins;
        friend bool operator==(const Source&, const Source&) = default;
    };

    std::vector<float> window;
    std::vector<float> samples;
    std::vector<float> re;
    std::vector<float> im;
    // Single precision measures faster and stays far within the levels' needs.
    RealFft<float> fft;

    // The bins of each band, worked out again only when the rate, the band count or the span
    // change: they cost two powers per band.
    const std::vector<BinRange>& BinsFor(const BinsKey& key);
    BinsKey binsKey;
    std::vector<BinRange> bins;

    bool haveLast = false;
    Source last;
    std::vector<float> lastLevels;
    std::uint64_t transformsRun = 0;
};
