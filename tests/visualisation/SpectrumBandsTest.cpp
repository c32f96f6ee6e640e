/*
 * Covers how frequency bands map to transform bins and the band levels that SpectrumAnalysis
 * computes. FitFrequencySpan clamps the requested edges to the sample rate, then BandBins gives
 * each band a half-open bin range, and AllBands collects these in order. The ComputeBandLevels
 * tests feed samples through ReaderOf, which hands out a fresh serial on every read, or through
 * SettableRing, whose serial the test sets. TransformsRun then tells whether a call analysed the
 * samples again or reused the levels from before.
 */
#include "visualisation/SpectrumBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SampleSource.h"

namespace {

// Builds the span once from the requested edges, then takes each band's bin range over it in
// order.
std::vector<BinRange> AllBands(unsigned bandCount, double rate, double minHz, double maxHz) {
    const FrequencySpan span = FitFrequencySpan(rate, minHz, maxHz);
    std::vector<BinRange> bands;
    for (unsigned b = 0; b < bandCount; ++b) bands.push_back(BandBins(b, bandCount, rate, span));
    return bands;
}

// Bin ranges are written as first and last bin, as a person reads them.
BinRange Bins(unsigned first, unsigned last) {
    // hi is one past the last bin, so Bins(2, 3) is the range {2, 4}.
    return {first, last + 1};
}

TEST(BandBins, EightBandsAt48kHz) {
    const std::vector<BinRange> expected = {Bins(2, 3),     Bins(4, 7),    Bins(8, 15),
                                            Bins(16, 33),   Bins(34, 71),  Bins(72, 152),
                                            Bins(153, 322), Bins(323, 682)};
    // Each band starts on the bin after the previous one ends, so bins 2 to 682 are covered with
    // no gap.
    EXPECT_EQ(AllBands(8, 48000, 40, 16000), expected);
}

TEST(BandBins, NarrowLowBandsAt44100HzStillGetOneBinEach) {
    const std::vector<BinRange> bands = AllBands(16, 44100, 40, 16000);
    const std::vector<BinRange> first(bands.begin(), bands.begin() + 4);
    // The lowest bands are narrower than one bin at this rate, yet each still gets a bin of its
    // own, and the ranges keep going up.
    EXPECT_EQ(first, (std::vector<BinRange>{Bins(2, 2), Bins(3, 3), Bins(4, 5), Bins(6, 7)}));
}

TEST(BandBins, UpperEdgeIsCutToNyquist) {
    const FrequencySpan span = FitFrequencySpan(8000, 40, 16000);
    EXPECT_EQ(span.maxHz, 4000.0);
    EXPECT_EQ(span.minHz, 40.0);
    // hi of 1024 is exclusive, so bin 1023 is the top band's last bin.
    EXPECT_EQ(AllBands(8, 8000, 40, 16000).back().hi, 1024u);
}

TEST(BandBins, LowerEdgeAtOrAboveTheCutUpperEdgeMovesToHalfOfIt) {
    const FrequencySpan span = FitFrequencySpan(8000, 5000, 16000);
    EXPECT_EQ(span.maxHz, 4000.0);
    // A maximum cut to 4000 leaves the 5000 minimum above it, so the minimum drops to 2000; the
    // same halving applies when both edges are equal or the minimum is zero.
    EXPECT_EQ(span.minHz, 2000.0);
    const FrequencySpan equal = FitFrequencySpan(48000, 1000, 1000);
    EXPECT_EQ(equal.minHz, 500.0);
    const FrequencySpan zero = FitFrequencySpan(48000, 0, 1000);
    EXPECT_EQ(zero.minHz, 500.0);
}

TEST(BandBins, EveryBandHasAtLeastOneUsableBin) {
    for (unsigned rate : {8000u, 22050u, 44100u, 48000u, 96000u, 192000u}) {
        for (unsigned bands : {1u, 3u, 16u, 128u, 1024u}) {
            // At 8000 Hz the 19000..20000 span lies wholly above Nyquist, which reaches the case
            // where the lower edge moves to half of the cut upper one.
            for (auto [minHz, maxHz] : {std::pair{20.0, 20000.0}, std::pair{40.0, 16000.0},
                                        std::pair{19000.0, 20000.0}}) {
                unsigned previousLo = 0;
                for (const BinRange& bins : AllBands(bands, rate, minHz, maxHz)) {
                    // lo of at least 1 keeps bin 0 out of every band, lo < hi rules out empty
                    // bands, and hi ≤ 1024 bounds the top. lo may repeat from one band to the next
                    // but never goes down.
                    ASSERT_GE(bins.lo, 1u);
                    ASSERT_LT(bins.lo, bins.hi);
                    ASSERT_LE(bins.hi, 1024u);
                    ASSERT_GE(bins.lo, previousLo) << "bands go up in frequency";
                    previousLo = bins.lo;
                }
            }
        }
    }
}

TEST(ComputeBandLevels, AFullScaleSineAtABinCentreReadsAboutOne) {
    const unsigned rate = 48000;
    const double binWidth = rate / 2048.0;
    // 100 * binWidth is 2343.75 Hz, exactly the centre of bin 100.
    const std::vector<float> tone = Sine(100 * binWidth, 1.0, rate, 4096);
    SpectrumAnalysis analysis;
    std::vector<float> levels(8);
    analysis.ComputeBandLevels(levels, ReaderOf(tone, rate), 40, 16000);
    // Bin 100 lies in band 5 (bins 72..152).
    EXPECT_NEAR(levels[5], 0.9995f, 1e-3);
    for (std::size_t b = 0; b < levels.size(); ++b) {
        if (b != 5) {
            EXPECT_LT(levels[b], 0.01f) << b;
        }
    }
}

TEST(ComputeBandLevels, TakesTheLargestBinNotTheSum) {
    const unsigned rate = 48000;
    const double binWidth = rate / 2048.0;
    // Bins 90 and 130 both lie in band 5 (72..152). Adding them would read well above 0.5, while
    // the expected value is that of the louder sine alone.
    std::vector<float> mix = Sine(90 * binWidth, 0.5, rate, 2048);
    const std::vector<float> second = Sine(130 * binWidth, 0.25, rate, 2048);
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += second[i];
    SpectrumAnalysis analysis;
    std::vector<float> levels(8);
    analysis.ComputeBandLevels(levels, ReaderOf(mix, rate), 40, 16000);
    EXPECT_NEAR(levels[5], 0.5f * 0.9995f, 2e-3);
}

TEST(ComputeBandLevels, NoSamplesOrNoRateGiveZeros) {
    SpectrumAnalysis analysis;
    // The 0.7 fill shows that the zeros are written, not left over from construction.
    std::vector<float> levels(4, 0.7f);
    const std::vector<float> none;
    analysis.ComputeBandLevels(levels, ReaderOf(none, 48000), 40, 16000);
    EXPECT_EQ(levels, std::vector<float>(4, 0.0f));

    levels.assign(4, 0.7f);
    const std::vector<float> tone = Sine(1000, 1.0, 48000, 2048);
    // A reported rate of 0 gives zeros even though the reader hands out a full tone.
    analysis.ComputeBandLevels(levels, ReaderOf(tone, 0), 40, 16000);
    EXPECT_EQ(levels, std::vector<float>(4, 0.0f));
}

TEST(ComputeBandLevels, AShortHistoryIsPaddedWithSilenceInFront) {
    const unsigned rate = 44100;
    const std::vector<float> tone = Sine(3000, 0.8, rate, 700);
    // The same 700 samples preceded by silence up to 2048 samples; the short read must give
    // exactly these levels.
    std::vector<float> padded(2048 - tone.size(), 0.0f);
    padded.insert(padded.end(), tone.begin(), tone.end());

    SpectrumAnalysis analysis;
    std::vector<float> fromShort(12), fromPadded(12), steady(12);
    analysis.ComputeBandLevels(fromShort, ReaderOf(tone, rate), 40, 16000);
    analysis.ComputeBandLevels(fromPadded, ReaderOf(padded, rate), 40, 16000);
    EXPECT_EQ(fromShort, fromPadded);

    const std::vector<float> longTone = Sine(3000, 0.8, rate, 4096);
    analysis.ComputeBandLevels(steady, ReaderOf(longTone, rate), 40, 16000);
    const auto loudest = std::max_element(steady.begin(), steady.end()) - steady.begin();
    // The tone that fills the whole window reads louder in its loudest band than the 700-sample
    // one, whose window is mostly silence.
    EXPECT_GT(steady[loudest], fromShort[loudest]);
}

TEST(ComputeBandLevels, NoBandsAskNothingOfTheEngine) {
    SpectrumAnalysis analysis;
    std::vector<float> levels;
    int calls = 0;
    const std::vector<float> tone = Sine(1000, 1.0, 48000, 2048);
    analysis.ComputeBandLevels(levels, ReaderOf(tone, 48000, &calls), 40, 16000);
    // An empty levels vector returns before the reader is ever called.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(levels.empty());
}

TEST(ComputeBandLevels, TheSameSamplesGiveTheSameSpectrumEveryTick) {
    const std::vector<float> tone = Sine(440, 0.3, 48000, 3000);
    SpectrumAnalysis analysis;
    std::vector<float> first(10), second(10);
    analysis.ComputeBandLevels(first, ReaderOf(tone, 48000), 40, 16000);
    // ReaderOf gives each read a new serial, so the second call transforms again and must still
    // give identical levels.
    analysis.ComputeBandLevels(second, ReaderOf(tone, 48000), 40, 16000);
    EXPECT_EQ(first, second);
}

TEST(ComputeBandLevels, ReaderThatOverfillsIsCappedToTheWindow) {
    SpectrumAnalysis analysis;
    std::vector<float> levels(4);
    const SampleReader liar = [](float* destination, unsigned maxCount, unsigned& rate,
                                 std::uint64_t& serial) {
        serial = 1;
        std::fill(destination, destination + maxCount, 0.0f);
        rate = 48000;
        // The reader claims 100 more samples than it was offered room for; the analysis takes no
        // more than maxCount, and the zeros written there give zero levels.
        return maxCount + 100;
    };
    analysis.ComputeBandLevels(levels, liar, 40, 16000);
    EXPECT_EQ(levels, std::vector<float>(4, 0.0f));
}

// Other samples under the same serial stand for a ring the analysis must not read again: the
// levels stay those of the first samples.
TEST(ComputeBandLevels, NoNewSampleReusesTheLastLevelsWithoutATransform) {
    SettableRing ring{Sine(1000, 0.5, 48000, 4096)};
    SpectrumAnalysis analysis;
    std::vector<float> first(8), again(8, -1.0f);
    analysis.ComputeBandLevels(first, ring.Reader(), 40, 16000);
    // TransformsRun counts actual transforms, which tells a reuse apart from a new analysis.
    ASSERT_EQ(analysis.TransformsRun(), 1u);

    // The samples change but the serial stays 1, so an analysis that read them again would show
    // 5000 Hz instead of 1000 Hz.
    ring.samples = Sine(5000, 0.9, 48000, 4096);
    for (int tick = 0; tick < 3; ++tick) {
        analysis.ComputeBandLevels(again, ring.Reader(), 40, 16000);
        // again starts at -1, so equality with first shows that the reused levels were copied into
        // it.
        EXPECT_EQ(again, first);
    }
    EXPECT_EQ(analysis.TransformsRun(), 1u);
}

// Any change of what the levels depend on analyses again, and the levels are those of the
// samples the ring now holds.
TEST(ComputeBandLevels, ANewSerialRateBandCountOrSpanAnalysesAgain) {
    struct Change {
        std::string what;
        std::function<void(SettableRing&, std::size_t& bands, unsigned& minHz, unsigned& maxHz)>
            apply;
    };
    // Each change is applied alone to a fresh ring and a fresh analysis, so a transform count of 2
    // ties the new analysis to that one change.
    const std::vector<Change> changes = {
        {"serial", [](SettableRing& r, auto&, auto&, auto&) { ++r.serial; }},
        {"sample rate", [](SettableRing& r, auto&, auto&, auto&) { r.sampleRate = 44100; }},
        {"band count", [](SettableRing&, std::size_t& b, auto&, auto&) { b = 9; }},
        {"lower edge", [](SettableRing&, auto&, unsigned& lo, auto&) { lo = 50; }},
        {"upper edge", [](SettableRing&, auto&, auto&, unsigned& hi) { hi = 15000; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        SettableRing ring{Sine(1000, 0.5, 48000, 4096)};
        std::size_t bandCount = 8;
        unsigned minHz = 40, maxHz = 16000;
        SpectrumAnalysis analysis;
        std::vector<float> levels(bandCount);
        analysis.ComputeBandLevels(levels, ring.Reader(), minHz, maxHz);

        ring.samples = Sine(5000, 0.9, 48000, 4096);
        change.apply(ring, bandCount, minHz, maxHz);
        // Refilled with -1 at the possibly new band count, so only what the second call writes can
        // match expected.
        levels.assign(bandCount, -1.0f);
        analysis.ComputeBandLevels(levels, ring.Reader(), minHz, maxHz);
        EXPECT_EQ(analysis.TransformsRun(), 2u);

        // A fresh analysis has no levels to reuse, so its result belongs to the samples now in the
        // ring under the new settings.
        SpectrumAnalysis fresh;
        std::vector<float> expected(bandCount);
        fresh.ComputeBandLevels(expected, ring.Reader(), minHz, maxHz);
        EXPECT_EQ(levels, expected);
    }
}

// A tick without samples shows silence, and the samples that come back afterwards under the
// serial seen before are analysed again rather than taken for the zeros.
TEST(ComputeBandLevels, AReadWithoutSamplesGivesZerosAndForgetsTheLastLevels) {
    SettableRing ring{Sine(1000, 0.5, 48000, 4096)};
    SpectrumAnalysis analysis;
    std::vector<float> before(8), gap(8, 0.7f), after(8);
    analysis.ComputeBandLevels(before, ring.Reader(), 40, 16000);

    const std::vector<float> keptSamples = ring.samples;
    ring.samples.clear();
    analysis.ComputeBandLevels(gap, ring.Reader(), 40, 16000);
    // The empty read overwrote the 0.7 fill with zeros.
    EXPECT_EQ(gap, std::vector<float>(8, 0.0f));
    ring.samples = keptSamples;
    // Samples are present but the rate is 0, a second kind of read that yields no samples.
    ring.sampleRate = 0;
    gap.assign(8, 0.7f);
    analysis.ComputeBandLevels(gap, ring.Reader(), 40, 16000);
    EXPECT_EQ(gap, std::vector<float>(8, 0.0f));

    ring.sampleRate = 48000;
    analysis.ComputeBandLevels(after, ring.Reader(), 40, 16000);
    EXPECT_EQ(after, before);
    // Two transforms, the first one and this one. Had the empty reads not dropped the cached
    // levels, the unchanged serial and settings would have reused them and left the count at 1.
    EXPECT_EQ(analysis.TransformsRun(), 2u);
}

}  // namespace
