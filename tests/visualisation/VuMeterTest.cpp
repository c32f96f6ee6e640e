#include "visualisation/VuMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/FrameText.h"

namespace {

VuMeterOptions PlainOptions() {
    VuMeterOptions options;
    options.smoothingPct = 0;
    options.gain = 1.0f;
    options.meterFloorDb = -40;
    options.layout.peakDetect = false;
    options.layout.stereoSeparate = false;
    return options;
}

TEST(VuMeterLevels, SmoothingWeighsThePreviousValueInPercent) {
    EXPECT_NEAR(SmoothLevel(0.2f, 0.6f, 50), 0.4f, 1e-6);
    EXPECT_FLOAT_EQ(SmoothLevel(0.2f, 0.6f, 0), 0.6f);
    EXPECT_NEAR(SmoothLevel(1.0f, 0.0f, 95), 0.95f, 1e-6);
}

TEST(VuMeterLevels, GainKeepsTheLevelWithinZeroAndOne) {
    struct Case {
        float smoothed, gain, expected;
    };
    const Case cases[] = {
        {0.1f, 1.5f, 0.15f},
        {0.8f, 2.0f, 1.0f},
        {-0.2f, 1.0f, 0.0f},
        {0.5f, 0.1f, 0.05f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ApplyMeterGain(c.smoothed, c.gain), c.expected, 1e-6) << c.smoothed;
}

TEST(VuMeterTick, FullScaleOnBothChannelsLightsTheWholeStrip) {
    VuMeter meter;
    meter.Update(LevelPair{1.0f, 1.0f}, 10, PlainOptions());
    ASSERT_EQ(meter.Frame().size(), 10u);
    EXPECT_EQ(FrameText(meter.Frame(), 10), "0123456789");
}

TEST(VuMeterTick, MonoShowsTheMeanOfTheChannelFractions) {
    VuMeter meter;
    meter.Update(LevelPair{1.0f, 0.0f}, 10, PlainOptions());
    EXPECT_EQ(FrameText(meter.Frame(), 10), "01234.....");
    // Each channel keeps its own peak.
    EXPECT_FLOAT_EQ(meter.peakLeft, 1.0f);
    EXPECT_FLOAT_EQ(meter.peakRight, 0.0f);
}

TEST(VuMeterTick, DecibelFloorSetsTheBottomOfTheBar) {
    VuMeter meter;
    // -20 dB on a -40 dB scale is half the bar; -46 dB is below the floor.
    meter.Update(LevelPair{0.1f, 0.1f}, 10, PlainOptions());
    EXPECT_EQ(FrameText(meter.Frame(), 10), "01234.....");
    meter.Update(LevelPair{0.005f, 0.005f}, 10, PlainOptions());
    EXPECT_EQ(FrameText(meter.Frame(), 10), "..........");
}

TEST(VuMeterTick, GainMultipliesTheSmoothedLevelBeforeTheDecibels) {
    VuMeterOptions options = PlainOptions();
    options.gain = 10.0f;
    VuMeter meter;
    meter.Update(LevelPair{0.01f, 0.01f}, 10, options);  // 0.1 after gain: half the bar
    EXPECT_EQ(FrameText(meter.Frame(), 10), "01234.....");
    EXPECT_FLOAT_EQ(meter.smoothedLeft, 0.01f);  // stored before the gain
}

TEST(VuMeterTick, SmoothingStepsTowardsTheNewLevelEveryTick) {
    VuMeterOptions options = PlainOptions();
    options.smoothingPct = 50;
    VuMeter meter;
    const float expected[] = {0.5f, 0.75f, 0.875f, 0.9375f};
    for (float value : expected) {
        meter.Update(LevelPair{1.0f, 0.5f}, 4, options);
        EXPECT_NEAR(meter.smoothedLeft, value, 1e-6);
        EXPECT_NEAR(meter.smoothedRight, value * 0.5f, 1e-6);
    }
}

TEST(VuMeterTick, WithoutANewPairTheLevelsStayAndThePeaksFall) {
    VuMeter meter;
    meter.Update(LevelPair{1.0f, 1.0f}, 8, PlainOptions());  // the peak: a full bar
    meter.Update(LevelPair{0.1f, 0.1f}, 8, PlainOptions());  // then half a bar
    const float smoothed = meter.smoothedLeft;
    EXPECT_EQ(meter.peakLeft, 1.0f);

    // The capture delivers nothing more: the level stays at half a bar, the peak stays for 20
    // ticks counted from the loud one, then falls by 0.03 per tick.
    for (int tick = 0; tick < 19; ++tick) {
        meter.Update(std::nullopt, 8, PlainOptions());
        EXPECT_EQ(meter.smoothedLeft, smoothed);
        EXPECT_EQ(meter.peakLeft, 1.0f) << tick;
    }
    EXPECT_EQ(FrameText(meter.Frame(), 8), "0123....");
    for (int fall = 1; fall <= 3; ++fall) {
        meter.Update(std::nullopt, 8, PlainOptions());
        EXPECT_NEAR(meter.peakLeft, 1.0f - 0.03f * fall, 1e-5);
        EXPECT_NEAR(meter.peakRight, 1.0f - 0.03f * fall, 1e-5);
        EXPECT_EQ(meter.smoothedRight, smoothed);
    }
}

TEST(VuMeterTick, FrameFollowsTheLedCountAndKeepsFullScale) {
    VuMeterOptions options = PlainOptions();
    options.layout.peakDetect = true;
    VuMeter meter;
    meter.Update(std::nullopt, 0, options);
    EXPECT_TRUE(meter.Frame().empty());

    meter.Update(LevelPair{1.0f, 1.0f}, 5, options);
    EXPECT_EQ(FrameText(meter.Frame(), 5), "0123B");
    meter.Update(LevelPair{1.0f, 1.0f}, 3, options);
    EXPECT_EQ(FrameText(meter.Frame(), 3), "01B");
    meter.Update(std::nullopt, 0, options);
    EXPECT_TRUE(meter.Frame().empty());
}

TEST(VuMeterTick, StereoSplitsTheChannelsOverTheHalves) {
    VuMeterOptions options = PlainOptions();
    options.layout.stereoSeparate = true;
    options.layout.stereoDirection = 1;
    VuMeter meter;
    meter.Update(LevelPair{0.1f, 1.0f}, 9, options);  // left half a bar, right full
    EXPECT_EQ(StereoFrameText(meter.Frame()), "..10|01234");
}

TEST(VuMeterTick, ResetReturnsToSilence) {
    VuMeter meter;
    meter.Update(LevelPair{0.7f, 0.3f}, 4, PlainOptions());
    meter.ResetLevels();
    EXPECT_EQ(meter.smoothedLeft, 0.0f);
    EXPECT_EQ(meter.smoothedRight, 0.0f);
    EXPECT_EQ(meter.peakLeft, 0.0f);
    EXPECT_EQ(meter.peakRight, 0.0f);
    EXPECT_EQ(meter.holdLeft, 0);
    EXPECT_EQ(meter.holdRight, 0);
}

TEST(VuMeterTick, NotANumberFromTheEngineShowsSilence) {
    VuMeter meter;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    meter.Update(LevelPair{nan, nan}, 6, PlainOptions());
    EXPECT_EQ(FrameText(meter.Frame(), 6), "......");
}

// The smoothed levels are carried from tick to tick: a value that is not finite must neither
// enter them nor come out of them, or the bar stays dark (NaN) or pinned (infinity) for good.
TEST(VuMeterTick, NonFiniteLevelsAreSilenceAndTheNextToneShowsAtOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {nan, inf, -inf}) {
        for (const unsigned smoothing : {0u, 50u, 95u}) {
            SCOPED_TRACE(testing::Message() << bad << ", smoothing " << smoothing);
            VuMeterOptions options = PlainOptions();
            options.smoothingPct = smoothing;
            VuMeter meter;
            for (int tick = 0; tick < 5; ++tick) meter.Update(LevelPair{bad, bad}, 10, options);
            EXPECT_EQ(meter.smoothedLeft, 0.0f);
            EXPECT_EQ(meter.smoothedRight, 0.0f);
            EXPECT_EQ(FrameText(meter.Frame(), 10), "..........");

            // -20 dB: half of a -40 dB bar once the smoothing has caught up.
            for (int tick = 0; tick < 400; ++tick) meter.Update(LevelPair{0.1f, 0.1f}, 10, options);
            EXPECT_NEAR(meter.smoothedLeft, 0.1f, 1e-4);
            EXPECT_EQ(FrameText(meter.Frame(), 10), "01234.....");
        }
    }
}

TEST(VuMeterLevels, SmoothingNeverYieldsNonFiniteValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float huge = std::numeric_limits<float>::max();
    EXPECT_EQ(SmoothLevel(nan, 0.5f, 50), 0.25f);
    EXPECT_EQ(SmoothLevel(0.5f, inf, 50), 0.25f);
    EXPECT_EQ(SmoothLevel(inf, nan, 50), 0.0f);
    // Finite but huge: the weighted sum overflows a float, the mean does not.
    EXPECT_EQ(SmoothLevel(huge, huge, 50), huge);
    EXPECT_TRUE(std::isfinite(SmoothLevel(huge, huge, 95)));
    EXPECT_TRUE(std::isfinite(SmoothLevel(-huge, -huge, 30)));
}

}  // namespace
