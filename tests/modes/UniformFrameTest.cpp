/*
 * Checks that BuildUniformFrame returns the given number of LEDs, all in one colour, and an empty
 * frame for zero.
 */
#include <gtest/gtest.h>

#include "modes/UniformFrame.h"

namespace {

TEST(UniformFrameTest, EveryLedGetsTheColour) {
    const Ws2812Color red{255, 0, 0};
    EXPECT_EQ(Ws2812Frame(8, red), BuildUniformFrame(8, red));
    EXPECT_EQ(Ws2812Frame(1, Ws2812Color{1, 2, 3}), BuildUniformFrame(1, {1, 2, 3}));
}

TEST(UniformFrameTest, NoLedsGiveAnEmptyFrame) {
    EXPECT_TRUE(BuildUniformFrame(0, {9, 9, 9}).empty());
}

}  // namespace
