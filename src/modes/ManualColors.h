#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/Ws2812Color.h"

// The manual-control table's columns: the LED index, the three channels, the colour sample.
enum ManualColumn : int {
    kColumnLedId = 0,
    kColumnRed = 1,
    kColumnGreen = 2,
    kColumnBlue = 3,
    kColumnSample = 4,
    kManualColumnCount = 5,
};

bool IsChannelColumn(int column);

// The channel of `colour` that a channel column edits; `column` must be a channel column.
std::uint8_t ChannelValue(const Ws2812Color& colour, int column);
void SetChannelValue(Ws2812Color& colour, int column, std::uint8_t value);

// Makes the list exactly `count` long: black LEDs are appended, surplus ones dropped at the end.
void ResizeColorList(Ws2812Frame& colours, std::uint32_t count);

// A channel value as the user typed it (decimal or hexadecimal, see StrToIntDef); nothing when
// the text is not a number from 0 to 255.
std::optional<std::uint8_t> ParseChannelText(std::string_view text);
