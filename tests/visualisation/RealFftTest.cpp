/*
 * Checks the real-input transform against the complex Fft in two ways. First it compares bin by
 * bin on random samples, for both float and double precision. Then it runs the whole band-level
 * path: a reference built from the windowed complex transform is compared with
 * SpectrumAnalysis::ComputeBandLevels for every signal in Signals(), at two sample rates and over
 * five band setups. Noise, Square and Sum build the test signals on top of Sine from
 * SampleSource.h, and ReaderOf hands them to the analysis with a fresh serial on each read.
 */
#include "visualisation/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "SampleSource.h"
#include "visualisation/Fft.h"
#include "visualisation/FiniteLevel.h"
#include "visualisation/SpectrumBands.h"

namespace {

// Runs each typed test once per type in Precisions, with TypeParam as the RealFft precision; the
// samples and the outputs stay float either way.
template <typename Real>
class RealFftAgainstComplex : public testing::Test {};
using Precisions = testing::Types<float, double>;
TYPED_TEST_SUITE(RealFftAgainstComplex, Precisions);

// Bins 0 .. n/2 of the real-input transform are those of the complex transform of the same
// samples with a zero imaginary part.
TYPED_TEST(RealFftAgainstComplex, GivesTheLowerHalfOfTheComplexTransform) {
    for (const std::size_t n : {4u, 8u, 16u, 256u, 2048u}) {
        // Seeding with n keeps each size's samples the same from run to run while making them
        // differ between sizes.
        std::mt19937 random(static_cast<unsigned>(n));
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        std::vector<float> samples(n);
        for (float& s : samples) s = sample(random);

        std::vector<float> expectedRe = samples, expectedIm(n, 0.0f);
        Fft(expectedRe, expectedIm);
        RealFft<TypeParam> fft(n);
        // The -7 fill makes any bin that Transform leaves unwritten fail the comparison.
        std::vector<float> re(n / 2 + 1, -7.0f), im(n / 2 + 1, -7.0f);
        fft.Transform(samples, re, im);

        // The tolerance grows with the transform size: about 2 * 2.32 * 1e-5 ≈ 4.6e-5 for n 4, and
        // about 1e-5 * 45.25 * 11.0 ≈ 5.0e-3 for n 2048.
        const double tolerance = 1e-5 * std::sqrt(static_cast<double>(n)) * std::log2(n + 1.0);
        for (std::size_t k = 0; k <= n / 2; ++k) {
            ASSERT_NEAR(re[k], expectedRe[k], tolerance) << "n " << n << " bin " << k;
            ASSERT_NEAR(im[k], expectedIm[k], tolerance) << "n " << n << " bin " << k;
        }
    }
}

// The band levels as the complex transform gives them: the window over the newest samples
// (silence in front of a short history), a zero imaginary part, bands from bins 1 .. 1023.
std::vector<float> ComplexTransformLevels(const std::vector<float>& history, unsigned rate,
                                          std::size_t bandCount, unsigned minHz, unsigned maxHz) {
    std::vector<float> window(kFftSize);
    FillHannWindow(window);
    std::vector<float> re(kFftSize, 0.0f), im(kFftSize, 0.0f);
    // A history shorter than kFftSize fills only the tail of re, so the zeros stay in front; a
    // longer one gives only its newest kFftSize samples.
    const std::size_t count = std::min(history.size(), kFftSize);
    for (std::size_t i = 0; i < count; ++i)
        re[kFftSize - count + i] = history[history.size() - count + i];
    // NaN and infinity become zero before the window is applied, so the reference treats them as
    // silence.
    for (std::size_t i = 0; i < kFftSize; ++i) re[i] = FiniteOrZero(re[i]) * window[i];
    Fft(re, im);
    const FrequencySpan span = FitFrequencySpan(rate, minHz, maxHz);
    std::vector<float> levels(bandCount);
    for (unsigned b = 0; b < bandCount; ++b)
        levels[b] = BandMagnitude(re.data(), im.data(),
                                  BandBins(b, static_cast<unsigned>(bandCount), rate, span));
    return levels;
}

std::vector<float> Noise(float amplitude, std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> sample(0.0f, amplitude);
    std::vector<float> samples(count);
    for (float& s : samples) s = sample(random);
    return samples;
}

std::vector<float> Square(double frequencyHz, unsigned rate, std::size_t count) {
    std::vector<float> samples = Sine(frequencyHz, 1.0, rate, count);
    for (float& s : samples) s = s >= 0.0f ? 1.0f : -1.0f;
    return samples;
}

std::vector<float> Sum(std::vector<float> a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    return a;
}

struct LevelCase {
    std::string name;
    std::function<std::vector<float>(unsigned rate)> signal;
};

// One bin is 23.4375 Hz wide at 48 kHz, so "quiet sine" sits a quarter of a bin above bin 512 at
// that rate.
const double kBin48k = 48000.0 / 2048.0;

const std::vector<LevelCase>& Signals() {
    static const std::vector<LevelCase> cases = {
        {"sine at bin centre", [](unsigned r) { return Sine(100 * r / 2048.0, 1.0, r, 4096); }},
        {"sine between bins", [](unsigned r) { return Sine(100.5 * r / 2048.0, 0.7, r, 4096); }},
        {"two sines, low and high",
         [](unsigned r) {
             // A sine at 3.3 bins plus a faint 17 kHz one. The 17 kHz sine lies above maxHz in the
             // setups that stop at 16000 or 5000 Hz.
             return Sum(Sine(3.3 * r / 2048.0, 0.5, r, 4096), Sine(17000, 0.01, r, 4096));
         }},
        {"quiet sine", [](unsigned r) { return Sine(kBin48k * 512.25, 1e-3, r, 4096); }},
        {"noise", [](unsigned) { return Noise(0.2f, 4096, 7); }},
        {"silence", [](unsigned) { return std::vector<float>(4096, 0.0f); }},
        {"full-scale square", [](unsigned r) { return Square(997, r, 4096); }},
        {"full-scale DC", [](unsigned) { return std::vector<float>(4096, 1.0f); }},
        {"DC under a sine",
         [](unsigned r) { return Sum(std::vector<float>(4096, -0.5f), Sine(2500, 0.4, r, 4096)); }},
        {"short history", [](unsigned r) { return Sine(3000, 0.8, r, 700); }},
        {"one sample", [](unsigned) { return std::vector<float>{0.9f}; }},
        {"not finite",
         [](unsigned) {
             // The NaN and the infinity sit near the newest end of the history, where both paths
             // read them.
             std::vector<float> samples = Noise(0.3f, 4096, 11);
             samples[4000] = std::numeric_limits<float>::quiet_NaN();
             samples[3000] = std::numeric_limits<float>::infinity();
             return samples;
         }},
    };
    return cases;
}

struct BandSetup {
    std::size_t bandCount;
    unsigned minHz;
    unsigned maxHz;
};

TEST(RealInputBandLevels, EqualThoseOfTheComplexTransform) {
    const BandSetup setups[] = {
        {8, 40, 16000}, {1, 20, 20000}, {37, 100, 5000}, {128, 20, 24000}, {500, 30, 22050},
    };
    for (const unsigned rate : {44100u, 48000u}) {
        for (const LevelCase& signal : Signals()) {
            const std::vector<float> samples = signal.signal(rate);
            // One analysis serves every setup of a signal. ReaderOf hands out a new serial on each
            // read, and each setup changes the bands, so every call transforms again rather than
            // reusing earlier levels.
            SpectrumAnalysis analysis;
            for (const BandSetup& setup : setups) {
                SCOPED_TRACE(testing::Message()
                             << signal.name << ", " << rate << " Hz, " << setup.bandCount
                             << " bands " << setup.minHz << ".." << setup.maxHz);
                const std::vector<float> expected = ComplexTransformLevels(
                    samples, rate, setup.bandCount, setup.minHz, setup.maxHz);
                std::vector<float> levels(setup.bandCount);
                analysis.ComputeBandLevels(levels, ReaderOf(samples, rate), setup.minHz,
                                           setup.maxHz);
                // Both paths must agree within 1e-4 in every band, including the single-band setup
                // and setups whose maxHz lies above Nyquist.
                for (std::size_t b = 0; b < levels.size(); ++b)
                    ASSERT_NEAR(levels[b], expected[b], 1e-4) << "band " << b;
            }
        }
    }
}

}  // namespace
