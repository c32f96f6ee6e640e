/*
 * Checks the meter maths: LevelToMeterFraction places a linear level between a decibel floor and 0
 * dB as a fraction from 0 to 1, and UpdatePeakHold keeps a peak for 20 ticks before letting it
 * fall.
 */
#include "common/MeterMath.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelToMeterFraction, MapsTheDecibelRangeLinearly) {
    struct Case {
        float level, floorDb, expected;
    };
    // Worked cases: 0.1 is -20 dB, halfway from -40 to 0, so 0.5; 0.0316228 is -30 dB, halfway on
    // a -60 floor. Zero, negative, below-floor and above-1 levels clamp to 0 or 1.
    const Case cases[] = {
        {0.0f, -40.0f, 0.0f},       {-0.5f, -40.0f, 0.0f}, {1.0f, -40.0f, 1.0f},
        {2.0f, -40.0f, 1.0f},       {0.01f, -40.0f, 0.0f}, {0.1f, -40.0f, 0.5f},
        {0.001f, -40.0f, 0.0f},     {0.1f, -20.0f, 0.0f},  {0.316228f, -20.0f, 0.5f},
        {0.0316228f, -60.0f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LevelToMeterFraction(c.level, c.floorDb), c.expected, 1e-4)
            << "level " << c.level << " floor " << c.floorDb;
    }
}

TEST(LevelToMeterFraction, NotANumberCountsAsSilence) {
    EXPECT_EQ(LevelToMeterFraction(std::numeric_limits<float>::quiet_NaN(), -40.0f), 0.0f);
}

TEST(UpdatePeakHold, HoldsTwentyTicksThenFalls) {
    float peak = 0.0f;
    int hold = 0;
    UpdatePeakHold(0.8f, peak, hold);
    EXPECT_FLOAT_EQ(peak, 0.8f);
    EXPECT_EQ(hold, 20);

    for (int tick = 0; tick < 20; ++tick) UpdatePeakHold(0.1f, peak, hold);
    EXPECT_FLOAT_EQ(peak, 0.8f);
    EXPECT_EQ(hold, 0);

    // Only once the hold has counted down to 0 does the peak fall, here from 0.8 to 0.77 on the
    // first tick.
    UpdatePeakHold(0.1f, peak, hold);
    EXPECT_NEAR(peak, 0.77f, 1e-6);

    // Falling never goes below zero.
    for (int tick = 0; tick < 100; ++tick) UpdatePeakHold(-1.0f, peak, hold);
    EXPECT_EQ(peak, 0.0f);
}

TEST(UpdatePeakHold, AnEqualValueRestartsTheHold) {
    float peak = 0.5f;
    int hold = 3;
    UpdatePeakHold(0.5f, peak, hold);
    EXPECT_EQ(hold, 20);
}

}  // namespace
