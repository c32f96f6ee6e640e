/*
 * Advances the strip animations one tick at a time: each step fills a black frame and sets the
 * wait until the next tick. The moving pixel keeps its position and pass colour between calls;
 * both random animations share one generator.
 */
#include "modes/AnimationSteps.h"

namespace {

constexpr int kMovingPixelPeriodMs = 500;
constexpr int kRandomPeriodMs = 250;

// Random colours are kept dim: a strip at full brightness is blinding and draws a lot of power.
std::uint8_t DimChannel(LcgRandom& random) {
    // A draw of 0 to 32767 becomes 0 to 63; a draw of 1000 gives 40.
    return static_cast<std::uint8_t>(random.Next() % 64);
}

Ws2812Color DimColour(LcgRandom& random) {
    Ws2812Color colour;
    colour.r = DimChannel(random);
    colour.g = DimChannel(random);
    colour.b = DimChannel(random);
    return colour;
}

char NextPassColour(char colour) {
    switch (colour) {
        case 'b':
            return 'r';
        case 'r':
            return 'g';
        default:
            return 'b';
    }
}

}  // namespace

void StepMovingPixel(MovingPixelState& pixel, Ws2812Frame& frame, int& periodMs) {
    periodMs = kMovingPixelPeriodMs;
    const std::size_t count = frame.size();
    if (count == 0) return;
    // A count that shrank below the position restarts the pass; each pass start moves b to r to g,
    // so a fresh state begins red.
    if (pixel.position >= count) pixel.position = 0;
    if (pixel.position == 0) pixel.colour = NextPassColour(pixel.colour);

    Ws2812Color& led = frame[pixel.position];
    switch (pixel.colour) {
        case 'r':
            led.r = 255;
            break;
        case 'g':
            led.g = 255;
            break;
        default:
            led.b = 255;
            break;
    }
    ++pixel.position;
}

void StepAllRandom(LcgRandom& random, Ws2812Frame& frame, int& periodMs) {
    periodMs = kRandomPeriodMs;
    for (Ws2812Color& led : frame) led = DimColour(random);
}

void StepAllRandomHalfOff(LcgRandom& random, Ws2812Frame& frame, int& periodMs) {
    periodMs = kRandomPeriodMs;
    for (Ws2812Color& led : frame) {
        // Each LED uses one draw, or four when it is lit.
        if (random.Next() % 2 != 0) continue;  // an odd draw leaves the LED off
        led = DimColour(random);
    }
}
