#pragma once

#include <string>
#include <vector>

#include "common/Ws2812Color.h"
#include "visualisation/GradientBar.h"

// A frame as one character per LED, so that a layout reads like the strip: '.' black, 'B' the
// blue peak marker, a digit d the gradient colour of bar position d in a bar of `barLength`
// LEDs, '?' anything else.
inline std::string FrameText(const Ws2812Frame& frame, std::uint32_t barLength) {
    std::string text;
    for (const Ws2812Color& c : frame) {
        char code = '?';
        if (c == Ws2812Color{0, 0, 0}) {
            code = '.';
        } else if (c == Ws2812Color{0, 0, 255}) {
            code = 'B';
        } else {
            for (std::uint32_t position = 0; position < barLength && position < 10; ++position)
                if (c == BarGradientColor(position, barLength))
                    code = static_cast<char>('0' + position);
        }
        text += code;
    }
    return text;
}

// Frame text of a stereo strip whose halves have different lengths.
inline std::string StereoFrameText(const Ws2812Frame& frame) {
    const std::size_t half = frame.size() / 2;
    const Ws2812Frame left(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(half));
    const Ws2812Frame right(frame.begin() + static_cast<std::ptrdiff_t>(half), frame.end());
    return FrameText(left, static_cast<std::uint32_t>(left.size())) + "|" +
           FrameText(right, static_cast<std::uint32_t>(right.size()));
}

// The lit LEDs of each of the 10 bands of 8 LEDs on an 80-LED spectrum strip, the blue peak
// marker left out; all zero for a frame of another length.
inline std::vector<int> BandHeights(const Ws2812Frame& frame) {
    std::vector<int> lit(10, 0);
    for (std::size_t band = 0; band < 10 && frame.size() == 80; ++band)
        for (std::size_t j = 0; j < 8; ++j) {
            const Ws2812Color& c = frame[band * 8 + j];
            if (c != Ws2812Color{0, 0, 0} && c != Ws2812Color{0, 0, 255}) ++lit[band];
        }
    return lit;
}
