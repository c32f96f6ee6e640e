/*
 * Checks LayoutMeterBars. In stereo mode the frame splits into a left and a right bar, and
 * stereoDirection sets which way each grows. In mono mode a single bar shows the mean of both
 * levels and the mean of both peaks.
 */
#include "visualisation/MeterLayout.h"

#include <gtest/gtest.h>

#include "support/FrameText.h"

namespace {

struct StereoCase {
    const char* name;
    std::uint32_t ledCount;
    unsigned direction;
    bool peakDetect;
    float left, right, peakLeft, peakRight;
    const char* expected;  // StereoFrameText: left half | right half
};

class StereoLayout : public testing::TestWithParam<StereoCase> {};

TEST_P(StereoLayout, PutsEachChannelOnItsHalfInTheChosenDirection) {
    const StereoCase& c = GetParam();
    Ws2812Frame frame(c.ledCount, Ws2812Color{5, 5, 5});
    MeterLayoutOptions options;
    options.stereoSeparate = true;
    options.stereoDirection = c.direction;
    options.peakDetect = c.peakDetect;
    LayoutMeterBars(frame, c.left, c.right, c.peakLeft, c.peakRight, options);
    EXPECT_EQ(StereoFrameText(frame), c.expected);
}

// Nine LEDs: the left half is LEDs 0..3, the right half LEDs 4..8.
const StereoCase kStereoCases[] = {
    {"DefaultLeftUpRightUp", 9, 0, false, 0.5f, 1.0f, 0, 0, "01..|01234"},
    {"OutwardLeftFromItsTopDown", 9, 1, false, 0.5f, 1.0f, 0, 0, "..10|01234"},
    {"InwardRightFromTheEndDown", 9, 2, false, 0.5f, 1.0f, 0, 0, "01..|43210"},
    {"OutwardWithMarkers", 9, 1, true, 0.0f, 0.5f, 1.0f, 0.25f, "B...|0B..."},
    {"InwardWithMarkers", 9, 2, true, 1.0f, 0.0f, 0.0f, 1.0f, "B12.|B...."},
    {"UnknownDirectionReversesNeither", 9, 7, false, 0.5f, 1.0f, 0, 0, "01..|01234"},
    {"OneLedOnlyRightWithMarker", 1, 0, true, 1.0f, 1.0f, 1.0f, 0.0f, "|B"},
    {"OneLedOnlyRightWithoutMarker", 1, 0, false, 0.0f, 1.0f, 0, 0, "|0"},
    {"NoLeds", 0, 1, true, 1.0f, 1.0f, 1.0f, 1.0f, "|"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StereoLayout, testing::ValuesIn(kStereoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MonoLayout, ShowsTheMeanOfBothChannelsAndOfBothPeaks) {
    Ws2812Frame frame(10);
    MeterLayoutOptions options;
    options.peakDetect = false;
    // The mean level (1 + 0) / 2 = 0.5 of 10 LEDs, with no marker, lights 5.
    LayoutMeterBars(frame, 1.0f, 0.0f, 1.0f, 0.0f, options);
    EXPECT_EQ(FrameText(frame, 10), "01234.....");

    options.peakDetect = true;
    LayoutMeterBars(frame, 0.0f, 0.0f, 1.0f, 0.0f, options);
    // Usable length 9, marker at round(9 * 0.5) = 5.
    EXPECT_EQ(FrameText(frame, 10), ".....B....");
}

TEST(MonoLayout, TwoLedsKeepTheSecondForTheMarker) {
    Ws2812Frame frame(2);
    MeterLayoutOptions options;
    // The default options draw the marker here. The usable length is 1, so a mean peak of 0.4
    // rounds to 0 and 0.5 rounds to 1, and the marker covers a lit LED at 0.
    LayoutMeterBars(frame, 1.0f, 1.0f, 0.4f, 0.4f, options);
    EXPECT_EQ(FrameText(frame, 2), "B.");
    LayoutMeterBars(frame, 1.0f, 1.0f, 0.5f, 0.5f, options);
    EXPECT_EQ(FrameText(frame, 2), "0B");
    LayoutMeterBars(frame, 0.0f, 0.0f, 0.3f, 0.3f, options);
    EXPECT_EQ(FrameText(frame, 2), "B.");
}

}  // namespace
