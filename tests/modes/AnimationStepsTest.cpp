/*
 * Checks the animation step functions against fixed expected frames. LcgRandom supplies the draws
 * that StepAllRandom and StepAllRandomHalfOff turn into LED colours, while StepMovingPixel moves a
 * MovingPixelState one LED per call, and each step overwrites the period passed by reference. Most
 * tests start from a fresh generator or state, so the expected values are those of a program's
 * first ticks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "modes/AnimationSteps.h"

namespace {

Ws2812Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Ws2812Color{r, g, b};
}

TEST(LcgRandomTest, StartsWithTheRuntimesSequenceAfterOneDiscardedDraw) {
    LcgRandom random;
    // The random steps below consume these draws: in their expected frames each channel is its
    // draw modulo 64, so 130 gives 2 and 10982 gives 38.
    const int expected[] = {130, 10982, 1090, 11656, 7117, 17595};
    for (int value : expected) EXPECT_EQ(value, random.Next());
}

TEST(LcgRandomTest, StaysWithinFifteenBitsOverAFullCycleOfTheLowBits) {
    LcgRandom random;
    // Each draw from one generator must fall in the fifteen-bit range 0..32767; ASSERT stops at
    // the first one outside it.
    for (int i = 0; i < 70000; ++i) {
        const int value = random.Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

struct RandomStepCase {
    const char* name;
    void (*step)(LcgRandom&, Ws2812Frame&, int&);
    std::vector<Ws2812Color> firstFrame;  // eight LEDs, from a fresh generator
};

// Names the case in test output.
void PrintTo(const RandomStepCase& c, std::ostream* os) {
    *os << c.name;
}

class RandomStepTest : public ::testing::TestWithParam<RandomStepCase> {};

TEST_P(RandomStepTest, FirstFrameOfAFreshProgramAndQuarterSecondPeriod) {
    LcgRandom random;
    Ws2812Frame frame(8);
    int periodMs = 1000;
    GetParam().step(random, frame, periodMs);
    EXPECT_EQ(GetParam().firstFrame, frame);
    // Both random steps set 250 ms, whatever the period held before.
    EXPECT_EQ(250, periodMs);
}

TEST_P(RandomStepTest, KeepsEveryChannelDim) {
    LcgRandom random;
    int periodMs = 0;
    // Fifty frames of 64 LEDs come from one continuing generator, and every channel must stay
    // below 64.
    for (int tick = 0; tick < 50; ++tick) {
        Ws2812Frame frame(64);
        GetParam().step(random, frame, periodMs);
        for (const Ws2812Color& led : frame) {
            ASSERT_LT(led.r, 64);
            ASSERT_LT(led.g, 64);
            ASSERT_LT(led.b, 64);
        }
    }
}

TEST_P(RandomStepTest, EmptyFrameDrawsNothing) {
    LcgRandom random;
    Ws2812Frame empty;
    int periodMs = 500;
    GetParam().step(random, empty, periodMs);
    EXPECT_EQ(250, periodMs);
    // An empty frame consumes no draws: the next one is still 130, the first of a fresh generator.
    EXPECT_EQ(130, random.Next());
}

// In the half-off case, draw 130 is even, so LED 0 takes the next three draws as 38, 2, 8; draws
// 7117 and 17595 are odd, leaving LEDs 1 and 2 black.
INSTANTIATE_TEST_SUITE_P(
    Steps, RandomStepTest,
    ::testing::Values(
        RandomStepCase{"AllRandom",
                       &StepAllRandom,
                       {Rgb(2, 38, 2), Rgb(8, 13, 59), Rgb(15, 36, 22), Rgb(44, 30, 51),
                        Rgb(31, 60, 16), Rgb(36, 33, 63), Rgb(23, 47, 17), Rgb(22, 33, 46)}},
        // An odd draw leaves the LED off and costs no colour draws.
        RandomStepCase{"AllRandomHalfOff",
                       &StepAllRandomHalfOff,
                       {Rgb(38, 2, 8), Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(22, 44, 30),
                        Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(16, 36, 33)}}),
    [](const ::testing::TestParamInfo<RandomStepCase>& info) { return info.param.name; });

TEST(RandomStepTest, SecondFrameContinuesTheSequence) {
    LcgRandom random;
    int periodMs = 0;
    Ws2812Frame first(8);
    StepAllRandom(random, first, periodMs);
    Ws2812Frame second(3);
    // The first frame used 24 draws, three per LED, so the second frame begins at the 25th.
    StepAllRandom(random, second, periodMs);
    EXPECT_EQ((Ws2812Frame{Rgb(53, 44, 11), Rgb(59, 40, 49), Rgb(3, 11, 41)}), second);
}

// One lit LED per step: which one and in which channel.
struct Lit {
    std::size_t led;
    char channel;
};

// Gives the single lit LED's index and channel. With no LED lit the index stays frame.size(); with
// several lit, or a colour other than full red, green or blue, the channel is '?'.
Lit OnlyLitLed(const Ws2812Frame& frame) {
    Lit lit{frame.size(), '?'};
    int litCount = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const Ws2812Color& c = frame[i];
        if (c == Ws2812Color{}) continue;
        ++litCount;
        lit.led = i;
        if (c == Rgb(255, 0, 0)) lit.channel = 'r';
        if (c == Rgb(0, 255, 0)) lit.channel = 'g';
        if (c == Rgb(0, 0, 255)) lit.channel = 'b';
    }
    if (litCount != 1) lit.channel = '?';
    return lit;
}

TEST(MovingPixelTest, RunsRedThenGreenThenBlueAlongTheStrip) {
    MovingPixelState pixel;
    const Lit expected[] = {{0, 'r'}, {1, 'r'}, {2, 'r'}, {0, 'g'}, {1, 'g'},
                            {2, 'g'}, {0, 'b'}, {1, 'b'}, {2, 'b'}, {0, 'r'}};
    for (const Lit& want : expected) {
        Ws2812Frame frame(3);
        int periodMs = 250;
        StepMovingPixel(pixel, frame, periodMs);
        const Lit got = OnlyLitLed(frame);
        EXPECT_EQ(want.led, got.led);
        EXPECT_EQ(want.channel, got.channel);
        // Every step replaces the 250 passed in with the moving pixel's 500 ms.
        EXPECT_EQ(500, periodMs);
    }
}

TEST(MovingPixelTest, EmptyStripLeavesThePixelWhereItWas) {
    MovingPixelState pixel{2, 'g'};
    Ws2812Frame empty;
    int periodMs = 250;
    StepMovingPixel(pixel, empty, periodMs);
    EXPECT_EQ(500, periodMs);
    // The empty strip still sets the period, but leaves position and colour untouched.
    EXPECT_EQ(2u, pixel.position);
    EXPECT_EQ('g', pixel.colour);
}

TEST(MovingPixelTest, ShorterStripRestartsAtTheFirstLedWithTheNextColour) {
    struct Case {
        MovingPixelState before;
        std::size_t ledCount;
        Lit lit;
        std::uint32_t positionAfter;
    };
    // A pixel found at or past the end lights LED 0 in the next colour of red, green, blue; the
    // position then rests one past the LED lit.
    const Case cases[] = {
        {{5, 'r'}, 3, {0, 'g'}, 1},  // position beyond the new end
        {{3, 'g'}, 3, {0, 'b'}, 1},  // position exactly at the end
        {{1, 'b'}, 3, {1, 'b'}, 2},  // still inside: the pass continues
        {{0, 'x'}, 2, {0, 'b'}, 1},  // an unknown colour falls back to blue
    };
    for (const Case& c : cases) {
        MovingPixelState pixel = c.before;
        Ws2812Frame frame(c.ledCount);
        int periodMs = 0;
        StepMovingPixel(pixel, frame, periodMs);
        const Lit got = OnlyLitLed(frame);
        EXPECT_EQ(c.lit.led, got.led) << "from position " << c.before.position;
        EXPECT_EQ(c.lit.channel, got.channel) << "from position " << c.before.position;
        EXPECT_EQ(c.positionAfter, pixel.position);
    }
}

TEST(AnimationStateTest, ProgramStartsWithTheFirstPassRedAtLedZero) {
    const AnimationState fresh;
    EXPECT_EQ(0u, fresh.movingPixel.position);
    // Blue at LED 0 is why the first step lights LED 0 red, as the run above expects.
    EXPECT_EQ('b', fresh.movingPixel.colour);
}

}  // namespace
