#pragma once

#include <cstdint>

#include "common/Ws2812Color.h"

// What the strip's supply can give and what the LEDs draw from it. A WS2812 channel draws
// roughly in proportion to its value; an LED draws a little even when dark.
struct PowerBudget {
    std::uint32_t supplyMilliamps = 2000;
    std::uint32_t milliampsPerChannel = 20;  // one channel at 255
    std::uint32_t idleMilliampsPerLed = 1;
};

// The two numbers the current of a frame depends on.
struct FrameLoad {
    std::uint64_t channelSum = 0;  // red + green + blue over every LED
    std::uint64_t ledCount = 0;

    friend bool operator==(const FrameLoad&, const FrameLoad&) = default;
};

FrameLoad MeasureFrameLoad(const Ws2812Frame& frame);

// channelSum / 255 x milliampsPerChannel + ledCount x idleMilliampsPerLed, rounded up, so that
// an estimate that fits never hides a frame that does not.
std::uint64_t EstimateMilliamps(const FrameLoad& load, const PowerBudget& budget);
bool FitsBudget(const FrameLoad& load, const PowerBudget& budget);

struct PowerLimitResult {
    bool limited = false;              // the frame was over budget and has been scaled
    std::uint64_t askedMilliamps = 0;  // the estimate before scaling
    std::uint64_t sentMilliamps = 0;   // the estimate of the frame as it is now
};

// Scales every channel of an over-budget frame by one factor so that its estimate fits; a frame
// that fits is left alone. Channels are rounded down, never up, so a non-zero channel turns
// black only where the factor takes it below 1. When the dark LEDs alone exceed the budget, the
// whole frame turns black, which is as little as the strip can draw.
PowerLimitResult LimitFramePower(Ws2812Frame& frame, const PowerBudget& budget);
// The same for a frame already measured (`load`), writing the scaled frame into `out`, which
// must have the frame's size and may be the frame itself; `out` is left alone when the frame
// fits.
PowerLimitResult LimitFramePower(const Ws2812Frame& frame, const FrameLoad& load,
                                 const PowerBudget& budget, Ws2812Frame& out);
