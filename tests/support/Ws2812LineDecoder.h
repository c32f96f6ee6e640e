#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Ws2812Color.h"

// What the strip receives from the adapter: a 7N1 UART whose TX line is inverted, so the idle
// line is low. Used to check bytes against the WS2812 protocol instead of against a copy of
// the encoder's table.

// Line levels (true = high) of the bytes, nine bit-times each: start bit, 7 data bits LSB
// first, stop bit, all inverted. Bit 7 of a byte is never sent.
inline std::vector<bool> Ws2812LineLevels(const std::vector<std::uint8_t>& bytes) {
    std::vector<bool> levels;
    levels.reserve(bytes.size() * 9);
    for (std::uint8_t byte : bytes) {
        levels.push_back(true);  // start bit 0, inverted
        for (int bit = 0; bit < 7; ++bit) levels.push_back(((byte >> bit) & 1) == 0);
        levels.push_back(false);  // stop bit 1, inverted
    }
    return levels;
}

struct Ws2812DecodeResult {
    std::vector<Ws2812Color> leds;
    std::string error;  // empty when the line was valid WS2812 data
};

// Splits the line into WS2812 bits of three bit-times (high, x, low; x is the bit) and the
// bits into LEDs of 24 bits: green, red, blue, most significant bit first.
inline Ws2812DecodeResult DecodeWs2812Line(const std::vector<std::uint8_t>& bytes) {
    Ws2812DecodeResult result;
    const std::vector<bool> levels = Ws2812LineLevels(bytes);
    std::vector<bool> bits;
    for (std::size_t t = 0; t + 3 <= levels.size(); t += 3) {
        if (!levels[t] || levels[t + 2]) {
            result.error = "bit " + std::to_string(t / 3) + " (byte " + std::to_string(t / 9) +
                           ") is not high, x, low";
            return result;
        }
        bits.push_back(levels[t + 1]);
    }
    if (bits.size() % 24 != 0) {
        result.error = std::to_string(bits.size()) + " bits are not whole LEDs";
        return result;
    }
    const auto channel = [&bits](std::size_t first) {
        std::uint8_t value = 0;
        for (std::size_t i = 0; i < 8; ++i)
            value = static_cast<std::uint8_t>(value << 1 | bits[first + i]);
        return value;
    };
    for (std::size_t led = 0; led < bits.size(); led += 24) {
        Ws2812Color colour;
        colour.g = channel(led);
        colour.r = channel(led + 8);
        colour.b = channel(led + 16);
        result.leds.push_back(colour);
    }
    return result;
}
