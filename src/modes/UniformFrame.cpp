/*
 * Builds a frame of count copies of one colour; zero gives none.
 */
#include "modes/UniformFrame.h"

Ws2812Frame BuildUniformFrame(std::uint32_t count, Ws2812Color colour) {
    return Ws2812Frame(count, colour);
}
