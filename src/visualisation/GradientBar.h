#pragma once

#include <cstdint>

#include "common/Ws2812Color.h"

// Colour of position `position` (0 = bottom) in a bar of `count` LEDs: pure green at the bottom,
// shading to pure red at position count - 1. The colour depends on the position, not on the
// level, so a short bar is all green and only a full one reaches red.
Ws2812Color BarGradientColor(std::uint32_t position, std::uint32_t count);

// Lays one bar out on frame[first .. first + count - 1]: the lowest round(count * value)
// positions lit with the gradient, the rest black. With `peakDetect` the top LED is kept for
// the blue peak marker, which is drawn over the bar at round(usable * peak). `reverse` makes
// the bar grow from the last LED of the stretch towards the first. The stretch must lie inside
// the frame.
void DrawGradientBar(Ws2812Frame& frame, std::uint32_t first, std::uint32_t count, float value,
                     float peak, bool reverse, bool peakDetect);
