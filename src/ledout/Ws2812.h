#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/Ws2812Color.h"
#include "ledout/LedResult.h"

// UART byte for each group of three colour bits (the first-sent bit is the group's high bit).
// With 7N1 and the adapter's inverted TX, each byte becomes three WS2812 bits on the wire.
extern const std::uint8_t ws2812BitTable[8];

inline constexpr std::size_t kWs2812BytesPerLed = 8;
inline constexpr std::size_t kWs2812MaxLeds = 5000;

// Encodes one LED into 8 UART bytes, in the strip's order green, red, blue.
void Ws2812EncodeLed(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t* out);
