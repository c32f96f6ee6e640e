#pragma once

#include <cstdint>

#include "common/Ws2812Color.h"
#include "modes/LcgRandom.h"

// Where the moving pixel is. It lives as long as the animations page, that is as long as the
// program, so a pass continues across Stop and Start, a change of animation type and a change
// of LED count.
struct MovingPixelState {
    std::uint32_t position = 0;  // the LED lit by the next step
    char colour = 'b';           // channel of the current pass: 'r', 'g' or 'b'
};

// Everything the animations carry from one tick to the next.
struct AnimationState {
    MovingPixelState movingPixel;
    LcgRandom random;
};

// Each step fills `frame` (all black on entry, one entry per LED) and sets the period in
// milliseconds until the next tick.
void StepMovingPixel(MovingPixelState& pixel, Ws2812Frame& frame, int& periodMs);
void StepAllRandom(LcgRandom& random, Ws2812Frame& frame, int& periodMs);
void StepAllRandomHalfOff(LcgRandom& random, Ws2812Frame& frame, int& periodMs);
