#include "ledout/Ws2812.h"

// Index bits x2 x1 x0, x2 sent first. Data bits 1, 4 and 7 are always 1 and bits 2 and 5
// always 0, so after the start bit every WS2812 bit reads high, x, low on the inverted line;
// bits 0, 3 and 6 carry the inverse of x2, x1 and x0. Bit 7 is never sent with 7 data bits.
const std::uint8_t ws2812BitTable[8] = {0xDB, 0x9B, 0xD3, 0x93, 0xDA, 0x9A, 0xD2, 0x92};

void Ws2812EncodeLed(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t* out) {
    const std::uint32_t word = (std::uint32_t{green} << 16) | (std::uint32_t{red} << 8) | blue;
    for (unsigned k = 0; k < kWs2812BytesPerLed; ++k) {
        out[k] = ws2812BitTable[(word >> (21 - 3 * k)) & 7u];
    }
}
