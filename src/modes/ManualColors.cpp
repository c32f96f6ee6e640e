/*
 * Maps the manual table's channel columns onto a colour's red, green and blue fields and validates
 * typed channel values.
 */
#include "modes/ManualColors.h"

#include "common/StrToIntDef.h"

bool IsChannelColumn(int column) {
    return column >= kColumnRed && column <= kColumnBlue;
}

std::uint8_t ChannelValue(const Ws2812Color& colour, int column) {
    switch (column) {
        case kColumnRed:
            return colour.r;
        case kColumnGreen:
            return colour.g;
        // Every other column lands on blue, so callers check IsChannelColumn first.
        default:
            return colour.b;
    }
}

void SetChannelValue(Ws2812Color& colour, int column, std::uint8_t value) {
    switch (column) {
        case kColumnRed:
            colour.r = value;
            break;
        case kColumnGreen:
            colour.g = value;
            break;
        default:
            colour.b = value;
            break;
    }
}

void ResizeColorList(Ws2812Frame& colours, std::uint32_t count) {
    // Existing colours keep their values.
    if (colours.size() != count) colours.resize(count, Ws2812Color{});
}

std::optional<std::uint8_t> ParseChannelText(std::string_view text) {
    const int value = StrToIntDef(text, -1);
    // The default -1 and any other negative value fail here, as does 256.
    if (value < 0 || value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}
