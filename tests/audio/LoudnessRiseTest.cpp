/*
 * Tests LoudnessRise::Rose, which is given a sum of squares and a frame count for each wake-up and
 * reports whether that wake-up is clearly louder than the previous one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/LoudnessRise.h"

namespace {

struct RiseCase {
    const char* what;
    // Mean squares of successive wake-ups, and whether each one rose.
    std::vector<double> meanSquares;
    std::vector<bool> rose;
};

// Each mean square is later multiplied by 480 frames. Going from 0.01 to 0.02 is about +3.0 dB and
// rises; going from 0.02 to 0.0317 is about +2.0 dB and does not. A mean square of 1e-6 is -60
// dBFS, so 9e-7 stays below the floor and 2e-6 rises above it.
const RiseCase kRiseCases[] = {
    {"a tone after silence rises once",
     {0.0, 0.0, 0.1, 0.1, 0.1},
     {false, false, true, false, false}},
    {"3 dB louder rises, 2 dB does not", {0.01, 0.02, 0.0317}, {true, true, false}},
    {"compared with the wake-up just before, not the loudest",
     {0.1, 0.01, 0.02},
     {true, false, true}},
    {"falling never rises", {0.5, 0.2, 0.1, 0.05}, {true, false, false, false}},
    {"below -60 dBFS nothing rises", {0.0, 1e-8, 1e-7, 9e-7}, {false, false, false, false}},
    {"from below the floor to above it", {1e-8, 2e-6}, {false, true}},
};

TEST(LoudnessRiseTest, RisesOnAudioClearlyLouderThanJustBefore) {
    for (const RiseCase& c : kRiseCases) {
        SCOPED_TRACE(c.what);
        LoudnessRise rise;
        for (std::size_t i = 0; i < c.meanSquares.size(); ++i)
            EXPECT_EQ(c.rose[i], rise.Rose(c.meanSquares[i] * 480, 480)) << "wake-up " << i;
    }
}

// A wake-up with zero frames returns false and leaves the stored level unchanged. The next
// wake-up, at 0.1 again, is therefore compared with the earlier 0.1 and does not rise.
TEST(LoudnessRiseTest, AWakeUpWithoutFramesChangesNothing) {
    LoudnessRise rise;
    EXPECT_TRUE(rise.Rose(0.1 * 480, 480));
    EXPECT_FALSE(rise.Rose(0.0, 0));
    EXPECT_FALSE(rise.Rose(0.1 * 480, 480)) << "as loud as the wake-up before the empty one";
}

}  // namespace
