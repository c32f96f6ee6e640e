/*
 * Tests the display side of the spectrum. SpectrumBandState turns each band's level into a
 * smoothed bar and a peak that holds and then falls. ComputeBandLayout splits the LED strip into
 * whole bands, and SpectrumDisplay::Update reads samples, analyses them and writes bars and peak
 * markers into a frame. Plain() turns smoothing off, sets gain 1 and a -50 dB floor, and tests
 * that need smoothing raise it on a copy. Frames are compared either as text through FrameText or
 * LED by LED as colours.
 */
#include "visualisation/SpectrumDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "SampleSource.h"
#include "support/FrameText.h"

namespace {

// With no smoothing and unit gain, a single Process call shows the bar of the level itself; the
// -50 dB floor sets where a bar reads zero.
SpectrumBandOptions Plain() {
    SpectrumBandOptions options;
    options.smoothingPct = 0;
    options.gain = 1.0f;
    options.meterFloorDb = -50;
    return options;
}

TEST(SpectrumBandState, SmoothingNinetyFiveReachesHalfAfterFourteenTicks) {
    SpectrumBandOptions options = Plain();
    options.smoothingPct = 95;
    SpectrumBandState state;
    state.FitBandCount(1);
    // The expectations fit each tick closing 5% of the gap to 0.8, so after n ticks the value is
    // 0.8 * (1 - 0.95^n): 0.389 at tick 13 and 0.410 at tick 14, crossing half of 0.8.
    for (int tick = 1; tick <= 14; ++tick) {
        state.Process(0, 0.8f, options);
        if (tick == 13) {
            EXPECT_LT(state.smoothed[0], 0.4f);
        }
    }
    EXPECT_GE(state.smoothed[0], 0.4f);
}

TEST(SpectrumBandState, FloorGivesZeroAndFullScaleAfterGainGivesOne) {
    SpectrumBandState state;
    state.FitBandCount(3);
    // 10^(-50/20) ≈ 0.0031623, the level that sits exactly at the -50 dB floor.
    const float floorLevel = 0.00316227766f;  // -50 dB
    EXPECT_NEAR(state.Process(0, floorLevel, Plain()).bar, 0.0f, 1e-4);
    EXPECT_EQ(state.Process(1, 1.0f, Plain()).bar, 1.0f);
    SpectrumBandOptions loud = Plain();
    loud.gain = 5.0f;
    // 0.5 times gain 5 is 2.5, which is clipped to a full bar of 1.
    EXPECT_EQ(state.Process(2, 0.5f, loud).bar, 1.0f);
    EXPECT_EQ(state.smoothed[2], 0.5f);  // smoothed before the gain
}

TEST(SpectrumBandState, APeakHoldsTwentyTicksAndFallsToZeroInThirtyFourMore) {
    SpectrumBandState state;
    state.FitBandCount(1);
    EXPECT_EQ(state.Process(0, 1.0f, Plain()).peak, 1.0f);
    for (int tick = 0; tick < 20; ++tick) EXPECT_EQ(state.Process(0, 0.0f, Plain()).peak, 1.0f);
    BandValue value;
    // After the 20 held ticks, 33 more still leave the peak above zero, and the 34th brings it to
    // zero.
    for (int tick = 0; tick < 33; ++tick) value = state.Process(0, 0.0f, Plain());
    EXPECT_GT(value.peak, 0.0f);
    EXPECT_EQ(state.Process(0, 0.0f, Plain()).peak, 0.0f);
}

TEST(SpectrumBandState, SilenceKeepsEverythingAtZeroWithTheHoldRestarted) {
    SpectrumBandState state;
    state.FitBandCount(4);
    for (int tick = 0; tick < 5; ++tick)
        for (std::size_t b = 0; b < 4; ++b) {
            const BandValue value = state.Process(b, 0.0f, Plain());
            EXPECT_EQ(value.bar, 0.0f);
            EXPECT_EQ(value.peak, 0.0f);
            // hold stays at 20 under silence, so a peak of zero keeps restarting its hold.
            EXPECT_EQ(state.hold[b], 20);
        }
}

TEST(SpectrumBandState, KeepsItsStateWhileTheBandCountStays) {
    SpectrumBandState state;
    state.FitBandCount(2);
    state.Process(1, 0.5f, Plain());
    state.FitBandCount(2);
    EXPECT_EQ(state.smoothed[1], 0.5f);
    state.FitBandCount(3);
    // A new band count clears every band to zeros, including band 1, which kept its 0.5 while the
    // count stayed 2.
    EXPECT_EQ(state.smoothed, std::vector<float>(3, 0.0f));
    EXPECT_EQ(state.hold, std::vector<std::int32_t>(3, 0));
    state.Reset();
    EXPECT_EQ(state.BandCount(), 0u);
    EXPECT_TRUE(state.peak.empty());
}

TEST(BandLayout, DividesTheStripIntoWholeBands) {
    struct Case {
        std::uint32_t leds;
        unsigned perBand;
        std::uint32_t expectedPerBand, expectedBands;
    };
    // Each band takes ledsPerBand LEDs, capped at the strip length, and leftover LEDs form no
    // band. For example, 60/8 gives 7 bands with 4 spare, 10 LEDs at 16 per band give one band of
    // 10, and 300/128 gives 2 bands with 44 spare.
    const Case cases[] = {{60, 8, 8, 7}, {10, 16, 10, 1}, {0, 8, 0, 0},
                          {8, 8, 8, 1},  {5, 1, 1, 5},    {300, 128, 128, 2}};
    for (const Case& c : cases) {
        const BandLayout layout = ComputeBandLayout(c.leds, c.perBand);
        EXPECT_EQ(layout.ledsPerBand, c.expectedPerBand) << c.leds << "/" << c.perBand;
        EXPECT_EQ(layout.bandCount, c.expectedBands) << c.leds << "/" << c.perBand;
    }
}

SpectrumOptions DisplayOptions(unsigned ledsPerBand, bool peakDetect, bool alternate) {
    SpectrumOptions options;
    options.ledsPerBand = ledsPerBand;
    options.peakDetect = peakDetect;
    options.alternateDirection = alternate;
    options.bands = Plain();
    return options;
}

TEST(SpectrumDisplay, SilenceShowsOnlyTheMarkersAndLeavesTheRestBlack) {
    const std::vector<float> silence(2048, 0.0f);
    SpectrumDisplay display;
    // 60 LEDs at 8 per band make 7 bands plus 4 spare LEDs, which stay dark.
    display.Update(60, DisplayOptions(8, true, false), ReaderOf(silence, 48000));
    std::string expected;
    for (int b = 0; b < 7; ++b) expected += "B.......";
    expected += "....";
    EXPECT_EQ(FrameText(display.Frame(), 8), expected);
}

TEST(SpectrumDisplay, FewerLedsThanABandMakeOneShortBand) {
    const std::vector<float> silence(2048, 0.0f);
    SpectrumDisplay display;
    display.Update(10, DisplayOptions(16, true, false), ReaderOf(silence, 48000));
    // One band made of all 10 LEDs, with only its marker showing, at the bottom.
    EXPECT_EQ(FrameText(display.Frame(), 10), "B.........");
    EXPECT_EQ(display.Bands().BandCount(), 1u);
}

TEST(SpectrumDisplay, AlternateDirectionMirrorsEveryOddBand) {
    // One tone in each of the four bands (edges 40, 178, 800, 3578, 16000 Hz), each at its own
    // level, so that the bars differ in height.
    std::vector<float> sweep(2048, 0.0f);
    for (auto [hz, amplitude] : {std::pair{90.0, 0.5}, std::pair{400.0, 0.05},
                                 std::pair{1500.0, 0.01}, std::pair{8000.0, 0.2}}) {
        const std::vector<float> tone = Sine(hz, amplitude, 48000, 2048);
        for (std::size_t i = 0; i < sweep.size(); ++i) sweep[i] += tone[i];
    }
    SpectrumDisplay straight, serpentine;
    straight.Update(32, DisplayOptions(8, false, false), ReaderOf(sweep, 48000));
    serpentine.Update(32, DisplayOptions(8, false, true), ReaderOf(sweep, 48000));
    const Ws2812Frame& a = straight.Frame();
    const Ws2812Frame& b = serpentine.Frame();
    for (std::uint32_t band = 0; band < 4; ++band)
        for (std::uint32_t j = 0; j < 8; ++j) {
            // In serpentine order an odd band runs top to bottom, so position j of band 1 lands on
            // LED 8 + 7 - j.
            const std::uint32_t mirrored = band % 2 == 1 ? band * 8 + 7 - j : band * 8 + j;
            EXPECT_EQ(a[band * 8 + j], b[mirrored]) << "band " << band << " position " << j;
        }
    EXPECT_EQ(b[15], a[8]);  // band 1's bottom is LED 15
    // A lit bottom LED in band 1 keeps the mirroring check from passing on black LEDs alone.
    EXPECT_NE(a[8], (Ws2812Color{0, 0, 0}));
}

TEST(SpectrumDisplay, TheBandHoldingTheToneIsTheTallest) {
    const unsigned rate = 44100;
    const std::vector<float> tone = Sine(1000, 0.5, rate, 4096);
    SpectrumDisplay display;
    SpectrumOptions options = DisplayOptions(10, true, false);
    // Gain 5 takes the tone's band past full scale, so its bar fills.
    options.bands.gain = 5.0f;
    display.Update(100, options, ReaderOf(tone, rate));

    // Band of 1000 Hz in 40..16000 over 10 bands: log(1000/40)/log(400) * 10 = 5.37.
    std::vector<int> lit(10, 0);
    for (std::uint32_t band = 0; band < 10; ++band)
        for (std::uint32_t j = 0; j < 10; ++j) {
            const Ws2812Color& c = display.Frame()[band * 10 + j];
            // Counts bar LEDs only, leaving out black and the marker's blue.
            if (c != Ws2812Color{0, 0, 0} && c != Ws2812Color{0, 0, 255}) ++lit[band];
        }
    EXPECT_EQ(std::max_element(lit.begin(), lit.end()) - lit.begin(), 5);
    EXPECT_EQ(lit[5], 9);  // full bar below the reserved marker LED
    // LED 59 (5 * 10 + 9) is the top of band 5, reserved for the peak marker, which sits there at
    // full scale.
    EXPECT_EQ(display.Frame()[59], (Ws2812Color{0, 0, 255}));
}

TEST(SpectrumDisplay, ResetStartsTheNextTickFromZeros) {
    const std::vector<float> tone = Sine(1000, 0.5, 48000, 2048);
    SpectrumDisplay display;
    display.Update(16, DisplayOptions(8, true, false), ReaderOf(tone, 48000));
    display.ResetBandState();
    // After the reset there are no bands until the next Update fits them again.
    EXPECT_EQ(display.Bands().BandCount(), 0u);
    const std::vector<float> silence;
    display.Update(16, DisplayOptions(8, true, false), ReaderOf(silence, 48000));
    // 16 LEDs give two bands of 8, each showing only its marker at the bottom, so none of the
    // tone's held peaks outlived the reset.
    EXPECT_EQ(FrameText(display.Frame(), 8), "B.......B.......");
}

TEST(SpectrumDisplay, NoLedsGiveAnEmptyFrame) {
    const std::vector<float> tone = Sine(1000, 0.5, 48000, 2048);
    SpectrumDisplay display;
    display.Update(0, DisplayOptions(8, true, false), ReaderOf(tone, 48000));
    EXPECT_TRUE(display.Frame().empty());
    EXPECT_EQ(display.Bands().BandCount(), 0u);
}

// A burst of NaN or infinite samples in the window is silence: no band's smoothed state takes
// it in, and the tone that follows shows in its band as if the burst had never been.
TEST(SpectrumDisplay, NonFiniteSamplesAreSilenceAndTheToneAfterThemShows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SpectrumOptions options;
    options.bands = Plain();
    options.bands.smoothingPct = 50;
    const std::vector<float> tone = Sine(2000.0, 0.5, 48000, kFftSize);
    for (const float bad : {nan, inf}) {
        SCOPED_TRACE(testing::Message() << bad);
        SpectrumDisplay display;
        // The whole window bad, then the tone with a bad stretch of 10 ms at its start.
        const std::vector<float> burst(kFftSize, bad);
        // Three ticks of a window made entirely of bad samples must leave every smoothed value
        // exactly zero.
        for (int tick = 0; tick < 3; ++tick) display.Update(80, options, ReaderOf(burst, 48000));
        for (float smoothed : display.Bands().smoothed) EXPECT_EQ(smoothed, 0.0f);
        std::vector<float> mixed = tone;
        // 480 samples are 10 ms at 48 kHz.
        std::fill(mixed.begin(), mixed.begin() + 480, bad);
        display.Update(80, options, ReaderOf(mixed, 48000));
        for (float smoothed : display.Bands().smoothed) EXPECT_TRUE(std::isfinite(smoothed));

        // With 50% smoothing, 30 ticks of the tone let its band settle from the earlier zeros.
        for (int tick = 0; tick < 30; ++tick) display.Update(80, options, ReaderOf(tone, 48000));
        const std::vector<float>& smoothed = display.Bands().smoothed;
        // One smoothed value per band, ten bands for this 80-LED strip.
        ASSERT_EQ(smoothed.size(), 10u);
        // 40..16000 Hz over 10 bands: 2000 Hz lies in band 6.
        EXPECT_EQ(std::max_element(smoothed.begin(), smoothed.end()) - smoothed.begin(), 6);
        EXPECT_GT(smoothed[6], 0.1f);
    }
}

// Ticks without new samples still smooth and let the peaks fall: they run exactly like ticks
// that analyse the same samples again.
TEST(SpectrumDisplay, TicksWithoutNewSamplesSmoothAndFallLikeAnalysedOnes) {
    SpectrumOptions options;
    options.bands = Plain();
    options.bands.smoothingPct = 60;
    const std::vector<float> tone = Sine(2000.0, 0.5, 48000, kFftSize);
    const std::vector<float> quiet = Sine(2000.0, 0.01, 48000, kFftSize);

    SpectrumDisplay reusing, analysing;
    SettableRing ring{tone};
    // Both displays start from four ticks of the loud tone; the ring keeps serial 1 throughout, so
    // reusing transforms only on its first tick.
    for (int tick = 0; tick < 4; ++tick) {
        reusing.Update(80, options, ring.Reader());
        analysing.Update(80, options, ReaderOf(tone, 48000));
    }
    // The new serial makes reusing analyse the quiet tone once and reuse those levels for the
    // other 39 ticks.
    ++ring.serial;
    ring.samples = quiet;
    std::vector<std::string> frames;
    for (int tick = 0; tick < 40; ++tick) {
        reusing.Update(80, options, ring.Reader());
        analysing.Update(80, options, ReaderOf(quiet, 48000));
        ASSERT_EQ(FrameText(reusing.Frame(), 8), FrameText(analysing.Frame(), 8)) << tick;
        frames.push_back(FrameText(reusing.Frame(), 8));
    }
    EXPECT_EQ(reusing.Analysis().TransformsRun(), 2u);
    // reusing transforms on its first tick and after the serial change, 2 in all; analysing gets a
    // fresh serial on every read, 4 + 40 = 44.
    EXPECT_EQ(analysing.Analysis().TransformsRun(), 44u);
    // The bars came down and the marker fell after its hold: the picture kept changing.
    EXPECT_NE(frames.front(), frames.back());
    EXPECT_EQ(reusing.Bands().smoothed, analysing.Bands().smoothed);
    EXPECT_EQ(reusing.Bands().peak, analysing.Bands().peak);
}

TEST(SpectrumBandState, NonFiniteLevelsNeverEnterTheSmoothedState) {
    SpectrumBandOptions options = Plain();
    options.smoothingPct = 50;
    SpectrumBandState state;
    state.FitBandCount(3);
    // NaN, +inf and -inf each go to a band of their own.
    state.Process(0, std::numeric_limits<float>::quiet_NaN(), options);
    state.Process(1, std::numeric_limits<float>::infinity(), options);
    state.Process(2, -std::numeric_limits<float>::infinity(), options);
    EXPECT_EQ(state.smoothed, std::vector<float>(3, 0.0f));
    // Both bands step from 0 on the same input, so equal bars show that neither infinity left
    // anything behind.
    EXPECT_EQ(state.Process(1, 0.5f, options).bar, state.Process(2, 0.5f, options).bar);
    // 50% smoothing from 0 toward 0.5 gives 0.25 after one step.
    EXPECT_EQ(state.smoothed[1], 0.25f);
}

}  // namespace
