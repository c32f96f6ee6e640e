#pragma once

#include <cstdint>

#include "common/Ws2812Color.h"

// A frame of `count` LEDs that all show `colour`.
Ws2812Frame BuildUniformFrame(std::uint32_t count, Ws2812Color colour);
