#include "visualisation/SpectrumBands.h"

#include <algorithm>
#include <cmath>

#include "visualisation/Fft.h"
#include "visualisation/FiniteLevel.h"

FrequencySpan FitFrequencySpan(double sampleRate, double minHz, double maxHz) {
    const double nyquist = sampleRate / 2.0;
    if (maxHz > nyquist) maxHz = nyquist;
    // A lower edge of 0 would make the logarithmic spacing meaningless; the settings never
    // allow it, but it is treated like a lower edge above the upper one.
    if (minHz >= maxHz || !(minHz > 0.0)) minHz = maxHz / 2.0;
    return {minHz, maxHz};
}

BinRange BandBins(unsigned band, unsigned bandCount, double sampleRate, const FrequencySpan& span) {
    const double binWidth = sampleRate / static_cast<double>(kFftSize);
    const double ratio = span.maxHz / span.minHz;
    const double count = static_cast<double>(bandCount);
    const double lower = span.minHz * std::pow(ratio, static_cast<double>(band) / count);
    const double upper = span.minHz * std::pow(ratio, static_cast<double>(band + 1) / count);

    // Rounding half up. The span never exceeds the Nyquist frequency, so both values stay
    // within 0 .. 1024.5 and the conversion cannot overflow.
    BinRange bins{static_cast<unsigned>(lower / binWidth + 0.5),
                  static_cast<unsigned>(upper / binWidth + 0.5)};
    if (bins.lo < 1) bins.lo = 1;
    if (bins.lo >= bins.hi) bins.hi = bins.lo + 1;
    if (bins.hi > kHighestBin + 1) bins.hi = kHighestBin + 1;
    if (bins.lo > kHighestBin) bins.lo = kHighestBin;
    return bins;
}

float BandMagnitude(const float* re, const float* im, const BinRange& bins) {
    float largest = 0.0f;
    for (unsigned bin = bins.lo; bin < bins.hi; ++bin) {
        const float magnitude = std::sqrt(re[bin] * re[bin] + im[bin] * im[bin]) * kMagnitudeScale;
        largest = std::max(largest, magnitude);
    }
    return largest;
}

SpectrumAnalysis::SpectrumAnalysis()
    : window(kFftSize),
      samples(kFftSize),
      re(kFftSize / 2 + 1),
      im(kFftSize / 2 + 1),
      fft(kFftSize) {
    FillHannWindow(window);
}

void SpectrumAnalysis::ComputeBandLevels(std::vector<float>& levels,
                                         const SampleReader& readSamples, unsigned minFreqHz,
                                         unsigned maxFreqHz) {
    if (levels.empty()) return;

    unsigned sampleRate = 0;
    std::uint64_t serial = 0;
    std::size_t count =
        readSamples(samples.data(), static_cast<unsigned>(kFftSize), sampleRate, serial);
    if (count == 0 || sampleRate == 0) {
        std::fill(levels.begin(), levels.end(), 0.0f);
        haveLast = false;
        return;
    }
    const Source source{serial, {sampleRate, levels.size(), minFreqHz, maxFreqHz}};
    if (haveLast && source == last) {
        std::copy(lastLevels.begin(), lastLevels.end(), levels.begin());
        return;
    }
    count = std::min(count, kFftSize);

    // The newest sample always sits at the end of the window; a short history is padded with
    // silence in front.
    if (count < kFftSize) {
        const auto shift = static_cast<std::ptrdiff_t>(count);
        std::copy_backward(samples.begin(), samples.begin() + shift, samples.end());
        std::fill(samples.begin(), samples.end() - shift, 0.0f);
    }
    // A sample that is not finite would spread over every bin: it counts as silence.
    for (std::size_t i = 0; i < kFftSize; ++i) samples[i] = FiniteOrZero(samples[i]) * window[i];
    fft.Transform(samples, re, im);
    ++transformsRun;

    const std::vector<BinRange>& bandBins = BinsFor(source.bins);
    for (std::size_t band = 0; band < levels.size(); ++band)
        levels[band] = BandMagnitude(re.data(), im.data(), bandBins[band]);
    lastLevels.assign(levels.begin(), levels.end());
    last = source;
    haveLast = true;
}

const std::vector<BinRange>& SpectrumAnalysis::BinsFor(const BinsKey& key) {
    if (key == binsKey) return bins;  // never all zeros: there is at least one band
    const auto rate = static_cast<double>(key.sampleRate);
    const FrequencySpan span = FitFrequencySpan(rate, key.minFreqHz, key.maxFreqHz);
    const auto bandCount = static_cast<unsigned>(key.bandCount);
    bins.resize(key.bandCount);
    for (unsigned band = 0; band < bandCount; ++band)
        bins[band] = BandBins(band, bandCount, rate, span);
    binsKey = key;
    return bins;
}
