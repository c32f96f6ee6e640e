#include "visualisation/BrightnessCap.h"

#include <cstdint>

namespace {

std::uint8_t Scale(std::uint8_t channel, unsigned maxBrightness) {
    return static_cast<std::uint8_t>(static_cast<unsigned long>(channel) * maxBrightness / 255u);
}

}  // namespace

Ws2812Frame CapBrightness(const Ws2812Frame& frame, unsigned maxBrightness) {
    // The settings keep the cap within 2..255; a larger value would wrap the channel bytes.
    if (maxBrightness > 255) maxBrightness = 255;
    Ws2812Frame capped;
    capped.reserve(frame.size());
    for (const Ws2812Color& colour : frame)
        capped.push_back(Ws2812Color{Scale(colour.r, maxBrightness), Scale(colour.g, maxBrightness),
                                     Scale(colour.b, maxBrightness)});
    return capped;
}
