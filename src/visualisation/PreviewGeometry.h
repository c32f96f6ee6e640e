#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Ws2812Color.h"

// The pages' strip previews as plain geometry, so that what they show can be checked without a
// screen. A picture is a black background with filled rectangles painted in list order and
// captions on top.
struct PreviewRect {
    int left = 0;
    int top = 0;
    int right = 0;   // excluded
    int bottom = 0;  // excluded
    Ws2812Color colour;
};

struct PreviewCaption {
    int x = 0;
    int y = 0;
    std::string text;  // drawn in white on a transparent background

    bool operator==(const PreviewCaption&) const = default;
};

struct PreviewPicture {
    int width = 0;
    int height = 0;
    std::vector<PreviewRect> rects;
    std::vector<PreviewCaption> captions;
};

// The VU meter preview: one column per LED, the colour in the upper half and its red, green
// and blue parts in three stripes below, with the captions "preview", "R", "G" and "B". Empty
// (black) when ledCount is 0 or the frame does not hold ledCount entries.
PreviewPicture MeterPreview(const Ws2812Frame& frame, std::uint32_t ledCount, int width,
                            int height);

// The spectrum preview: one column per band, one cell per LED, bars always rising from the
// bottom whatever the wiring; unlit LEDs dark grey. Empty when there is no band or the frame
// does not hold ledCount entries.
PreviewPicture SpectrumPreview(const Ws2812Frame& frame, std::uint32_t ledCount,
                               unsigned ledsPerBand, bool alternateDirection, int width,
                               int height);

// The picture's pixels (row by row, captions left out), rectangles clipped to the picture.
std::vector<Ws2812Color> RasterizePreview(const PreviewPicture& picture);

// Everything besides the LED colours that decides how a preview looks at a given size.
struct PreviewLayout {
    enum class Kind { kMeter, kSpectrum };
    Kind kind = Kind::kMeter;
    std::uint32_t ledCount = 0;
    unsigned ledsPerBand = 0;         // spectrum only
    bool alternateDirection = false;  // spectrum only

    bool operator==(const PreviewLayout&) const = default;
};

// The picture MeterPreview or SpectrumPreview makes of `frame`, as `layout` asks for.
PreviewPicture LayOutPreview(const Ws2812Frame& frame, const PreviewLayout& layout, int width,
                             int height);

// The captions of LayOutPreview, without laying out the cells.
std::vector<PreviewCaption> PreviewCaptions(const Ws2812Frame& frame, const PreviewLayout& layout,
                                            int height);

// Paints the pixels of LayOutPreview (captions left out) as 0xffRRGGBB words into `pixels`,
// whose rows lie `stride` words apart.
void PaintPreview(const Ws2812Frame& frame, const PreviewLayout& layout, int width, int height,
                  std::uint32_t* pixels, std::ptrdiff_t stride);
