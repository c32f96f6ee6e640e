#pragma once

#include <cstdint>
#include <vector>

// One LED's colour. The wire order (green, red, blue) is the encoder's business alone.
struct Ws2812Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(const Ws2812Color&, const Ws2812Color&) = default;
};

// Element 0 is sent first and reaches the LED nearest the adapter.
using Ws2812Frame = std::vector<Ws2812Color>;
