/*
 * Checks DrawGradientBar, which lights a stretch of a frame in proportion to a level, shading from
 * green at the stretch's first position to red at its last. It can run reversed and with a peak
 * marker. The cases trace rounding, where the marker goes, reversal, one- and two-LED bars,
 * out-of-range and NaN input, and that the meter and the spectrum draw the same bar.
 */
#include "visualisation/GradientBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "support/FrameText.h"
#include "visualisation/MeterLayout.h"
#include "visualisation/SpectrumDisplay.h"

namespace {

using RedGreen = std::pair<int, int>;

// Lights the whole bar without a marker and returns each LED's red and green, failing if any LED
// has blue.
std::vector<RedGreen> FullBar(std::uint32_t count) {
    Ws2812Frame frame(count);
    DrawGradientBar(frame, 0, count, 1.0f, 0.0f, false, false);
    std::vector<RedGreen> pairs;
    for (const Ws2812Color& c : frame) {
        EXPECT_EQ(c.b, 0);
        pairs.emplace_back(c.r, c.g);
    }
    return pairs;
}

TEST(GradientBar, TenLedsShadeFromGreenToRed) {
    // Both channels are rounded down. LED 1 of 10 has red 255 × 1 / 9 = 28.3 → 28 and green 255 ×
    // 8 / 9 = 226.7 → 226, so red plus green can fall short of 255.
    const std::vector<RedGreen> expected = {{0, 255},   {28, 226}, {56, 198}, {85, 169}, {113, 141},
                                            {141, 113}, {170, 84}, {198, 56}, {226, 28}, {255, 0}};
    EXPECT_EQ(FullBar(10), expected);
}

TEST(GradientBar, EightLedsShadeFromGreenToRed) {
    const std::vector<RedGreen> expected = {{0, 255},   {36, 218}, {72, 182}, {109, 145},
                                            {145, 109}, {182, 72}, {218, 36}, {255, 0}};
    EXPECT_EQ(FullBar(8), expected);
}

TEST(GradientBar, ColourFollowsThePositionNotTheLevel) {
    Ws2812Frame frame(10);
    DrawGradientBar(frame, 0, 10, 0.3f, 0.0f, false, false);
    EXPECT_EQ(FrameText(frame, 10), "012.......");
    EXPECT_EQ(frame[0], (Ws2812Color{0, 255, 0}));
}

struct BarCase {
    const char* name;
    std::uint32_t count;
    float value;
    float peak;
    bool reverse;
    bool peakDetect;
    const char* expected;  // FrameText of the bar alone
};

class GradientBarLayout : public testing::TestWithParam<BarCase> {};

TEST_P(GradientBarLayout, LightsTheRoundedShareAndPlacesTheMarker) {
    const BarCase& c = GetParam();
    // Filled beforehand with a non-black colour, so the expected text also checks what the bar
    // leaves on the LEDs it does not light.
    Ws2812Frame frame(c.count, Ws2812Color{1, 2, 3});
    DrawGradientBar(frame, 0, c.count, c.value, c.peak, c.reverse, c.peakDetect);
    EXPECT_EQ(FrameText(frame, c.count), c.expected);
}

// With a marker, the top LED of the stretch is kept for it. The bar lights round(value × (count −
// 1)) LEDs, and the marker goes to round(peak × (count − 1)), drawn over the bar: 8 LEDs with peak
// 0.5 give round(3.5) = 4. Without a marker the bar uses all count LEDs, so 0.45 of 10 is 4.5 and
// rounds to 5.
const BarCase kBarCases[] = {
    {"FullWithMarkerKeepsTopForIt", 8, 1.0f, 1.0f, false, true, "0123456B"},
    {"FullWithoutMarkerReachesRed", 8, 1.0f, 1.0f, false, false, "01234567"},
    {"SilenceShowsOnlyTheMarkerAtTheBottom", 8, 0.0f, 0.0f, false, true, "B......."},
    {"MarkerDrawnOverTheBar", 8, 1.0f, 0.5f, false, true, "0123B56."},
    {"HalfRoundsUp", 10, 0.45f, 0.0f, false, false, "01234....."},
    {"JustBelowHalfAStepRoundsDown", 10, 0.449f, 0.0f, false, false, "0123......"},
    {"ReversedGrowsFromTheEnd", 6, 0.5f, 0.0f, true, false, "...210"},
    {"ReversedMarkerIsMirroredToo", 6, 0.2f, 0.8f, true, true, ".B...0"},
    {"SingleLedWithMarkerIsAlwaysTheMarker", 1, 1.0f, 0.0f, false, true, "B"},
    {"SingleLedWithoutMarkerIsGreenWhenLit", 1, 1.0f, 0.0f, false, false, "0"},
    {"SingleLedBelowHalfIsDark", 1, 0.4f, 0.0f, false, false, "."},
    {"TwoLedsMarkerBelowHalfSitsLow", 2, 1.0f, 0.49f, false, true, "B."},
    {"TwoLedsMarkerFromHalfSitsHigh", 2, 1.0f, 0.5f, false, true, "0B"},
    {"ValueAboveOneIsAFullBar", 4, 7.0f, 0.0f, false, false, "0123"},
    {"PeakAboveOneStaysOnTheTop", 4, 0.0f, 9.0f, false, true, "...B"},
    {"NegativeValueIsDark", 4, -1.0f, -1.0f, false, true, "B..."},
};

INSTANTIATE_TEST_SUITE_P(Cases, GradientBarLayout, testing::ValuesIn(kBarCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GradientBar, NotANumberLightsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Ws2812Frame frame(5, Ws2812Color{9, 9, 9});
    // A NaN level and a NaN peak light nothing and put the marker at the bottom, as zero would.
    DrawGradientBar(frame, 0, 5, nan, nan, false, true);
    EXPECT_EQ(FrameText(frame, 5), "B....");
}

TEST(GradientBar, TouchesOnlyItsStretch) {
    Ws2812Frame frame(10, Ws2812Color{7, 7, 7});
    // Reversed stretch 3..6: gradient step 0 lands on LED 6 and step 3 on LED 3. LEDs outside the
    // stretch keep their fill.
    DrawGradientBar(frame, 3, 4, 1.0f, 0.0f, true, false);
    for (std::size_t i : {0u, 1u, 2u, 7u, 8u, 9u}) EXPECT_EQ(frame[i], (Ws2812Color{7, 7, 7}));
    EXPECT_EQ(frame[6], BarGradientColor(0, 4));
    EXPECT_EQ(frame[3], BarGradientColor(3, 4));

    DrawGradientBar(frame, 10, 0, 1.0f, 1.0f, false, true);  // an empty stretch at the end
    EXPECT_EQ(frame.size(), 10u);
}

// The VU meter's segment and the spectrum's band are the same bar.
TEST(GradientBar, MeterSegmentAndBandDrawTheSameBar) {
    for (float value : {0.0f, 0.3f, 0.77f, 1.0f}) {
        Ws2812Frame segment(9), band(9);
        DrawMeterSegment(segment, 0, 9, value, 0.6f, true, true);
        DrawBand(band, 0, 9, value, 0.6f, true, true);
        EXPECT_EQ(segment, band) << value;
    }
}

}  // namespace
