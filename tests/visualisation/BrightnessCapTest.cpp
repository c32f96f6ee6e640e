/*
 * Checks CapBrightness on frames of one grey LED and on mixed frames. Each expected channel is the
 * channel times the cap over 255, rounded down. The input frame keeps its values, an empty frame
 * stays empty, and a cap past 255 leaves a frame as it was.
 */
#include "visualisation/BrightnessCap.h"

#include <gtest/gtest.h>

namespace {

TEST(BrightnessCap, ScalesEveryChannelAndTruncates) {
    struct Case {
        unsigned cap;
        int channel, expected;
    };
    // Worked rows: 218 × 20 / 255 = 17.1 gives 17. With cap 2, channel 127 gives 0.996 and so 0,
    // while 128 gives 1.004 and so 1.
    const Case cases[] = {
        {20, 255, 20}, {20, 218, 17}, {20, 36, 2},     {20, 0, 0},  {2, 255, 2},
        {2, 127, 0},   {2, 128, 1},   {255, 218, 218}, {255, 1, 1}, {128, 255, 128},
    };
    for (const Case& c : cases) {
        const auto v = static_cast<std::uint8_t>(c.channel);
        const Ws2812Frame capped = CapBrightness({Ws2812Color{v, v, v}}, c.cap);
        ASSERT_EQ(capped.size(), 1u);
        EXPECT_EQ(capped[0], (Ws2812Color{static_cast<std::uint8_t>(c.expected),
                                          static_cast<std::uint8_t>(c.expected),
                                          static_cast<std::uint8_t>(c.expected)}))
            << "cap " << c.cap << " channel " << c.channel;
    }
}

TEST(BrightnessCap, LeavesTheFullScaleFrameAlone) {
    const Ws2812Frame frame = {{0, 255, 0}, {218, 36, 0}, {0, 0, 255}};
    const Ws2812Frame capped = CapBrightness(frame, 20);
    EXPECT_EQ(capped, (Ws2812Frame{{0, 20, 0}, {17, 2, 0}, {0, 0, 20}}));
    EXPECT_EQ(frame[0], (Ws2812Color{0, 255, 0}));
    EXPECT_TRUE(CapBrightness({}, 20).empty());
}

TEST(BrightnessCap, ACapAboveFullScaleChangesNothing) {
    const Ws2812Frame frame = {{255, 200, 1}};
    EXPECT_EQ(CapBrightness(frame, 1000), frame);
}

}  // namespace
