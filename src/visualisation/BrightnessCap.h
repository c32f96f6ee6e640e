#pragma once

#include "common/Ws2812Color.h"

// A copy of `frame` for the strip: every channel value c becomes c * maxBrightness / 255,
// truncated, so a full channel is sent as maxBrightness. The frame itself keeps full scale for
// the preview.
Ws2812Frame CapBrightness(const Ws2812Frame& frame, unsigned maxBrightness);
