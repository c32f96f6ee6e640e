#include "visualisation/GradientBar.h"

namespace {

constexpr Ws2812Color kBlack{0, 0, 0};
constexpr Ws2812Color kPeakMarker{0, 0, 255};

// Truncates toward zero into 0..limit. Bar values come from the meter maths and lie in 0..1;
// the bounds keep a stray value (NaN, negative, huge) from becoming an out-of-range count.
std::uint32_t TruncateWithin(float x, std::uint32_t limit) {
    if (!(x > 0.0f)) return 0;
    if (x >= static_cast<float>(limit)) return limit;
    return static_cast<std::uint32_t>(x);
}

}  // namespace

Ws2812Color BarGradientColor(std::uint32_t position, std::uint32_t count) {
    // Float on purpose: the colour steps of the strip follow single-precision rounding.
    const float t = count < 2 ? 0.0f : static_cast<float>(position) / static_cast<float>(count - 1);
    Ws2812Color colour;
    colour.r = static_cast<std::uint8_t>(t * 255.0f);
    colour.g = static_cast<std::uint8_t>((1.0f - t) * 255.0f);
    colour.b = 0;
    return colour;
}

void DrawGradientBar(Ws2812Frame& frame, std::uint32_t first, std::uint32_t count, float value,
                     float peak, bool reverse, bool peakDetect) {
    if (count == 0) return;
    const std::uint32_t usable = (peakDetect && count > 1) ? count - 1 : count;
    const auto ledAt = [&](std::uint32_t position) {
        return reverse ? first + (count - 1 - position) : first + position;
    };

    const std::uint32_t lit = TruncateWithin(static_cast<float>(usable) * value + 0.5f, usable);
    for (std::uint32_t position = 0; position < count; ++position)
        frame[ledAt(position)] = position < lit ? BarGradientColor(position, count) : kBlack;

    if (peakDetect) {
        const std::uint32_t marker =
            TruncateWithin(static_cast<float>(usable) * peak + 0.5f, count - 1);
        frame[ledAt(marker)] = kPeakMarker;
    }
}
