#pragma once

#include <cstdint>

#include "common/Ws2812Color.h"

// Direction of the two half-strip bars when the channels are shown separately.
enum class StereoDirection : unsigned {
    kLeftInwardRightOutward = 0,  // left from LED 0 up, right from LED h up
    kOutwardFromCenter = 1,       // left from LED h - 1 down to 0, right from LED h up
    kInwardToCenter = 2,          // left from LED 0 up, right from the last LED down to h
};

// One bar of the VU meter on frame[first .. first + count - 1]; see DrawGradientBar.
void DrawMeterSegment(Ws2812Frame& frame, std::uint32_t first, std::uint32_t count, float value,
                      float peak, bool reverse, bool peakDetect);

struct MeterLayoutOptions {
    bool peakDetect = true;
    bool stereoSeparate = false;
    unsigned stereoDirection = 0;  // a StereoDirection; other values reverse neither half
};

// Lays the meter out over the whole frame: one bar for the mix of both channels (the mean of
// the two bar values and of the two peaks), or the left channel on the lower half
// (LEDs 0 .. size/2 - 1) and the right channel on the rest.
void LayoutMeterBars(Ws2812Frame& frame, float left, float right, float peakLeft, float peakRight,
                     const MeterLayoutOptions& options);
