#include "visualisation/PreviewGeometry.h"

#include <algorithm>

#include "visualisation/SpectrumDisplay.h"

namespace {

constexpr Ws2812Color kUnlitCell{24, 24, 24};

bool IsBlack(const Ws2812Color& colour) {
    return colour.r == 0 && colour.g == 0 && colour.b == 0;
}

}  // namespace

PreviewPicture MeterPreview(const Ws2812Frame& frame, std::uint32_t ledCount, int width,
                            int height) {
    PreviewPicture picture{width, height, {}, {}};
    if (ledCount == 0 || frame.size() != ledCount) return picture;

    const int top = height / 2;
    const int band = (height - top) / 3;
    const double step = static_cast<double>(width) / ledCount;
    picture.rects.reserve(static_cast<std::size_t>(ledCount) * 4);
    for (std::uint32_t i = 0; i < ledCount; ++i) {
        const int x0 = static_cast<int>(i * step);
        int x1 = static_cast<int>((i + 1) * step);
        if (x1 <= x0) x1 = x0 + 1;
        const Ws2812Color& c = frame[i];
        picture.rects.push_back({x0, 0, x1, top, c});
        picture.rects.push_back({x0, top, x1, top + band, {c.r, 0, 0}});
        picture.rects.push_back({x0, top + band, x1, top + 2 * band, {0, c.g, 0}});
        picture.rects.push_back({x0, top + 2 * band, x1, height, {0, 0, c.b}});
    }
    picture.captions = {{2, 1, "preview"},
                        {2, top + 1, "R"},
                        {2, top + band + 1, "G"},
                        {2, top + 2 * band + 1, "B"}};
    return picture;
}

PreviewPicture SpectrumPreview(const Ws2812Frame& frame, std::uint32_t ledCount,
                               unsigned ledsPerBand, bool alternateDirection, int width,
                               int height) {
    PreviewPicture picture{width, height, {}, {}};
    const BandLayout layout = ComputeBandLayout(ledCount, ledsPerBand);
    if (layout.bandCount == 0 || frame.size() != ledCount) return picture;

    const double columnWidth = static_cast<double>(width) / layout.bandCount;
    const double rowHeight = static_cast<double>(height) / layout.ledsPerBand;
    const int gap = (columnWidth >= 4.0 && rowHeight >= 4.0) ? 1 : 0;
    picture.rects.reserve(static_cast<std::size_t>(layout.bandCount) * layout.ledsPerBand);
    for (std::uint32_t band = 0; band < layout.bandCount; ++band) {
        const bool reverse = alternateDirection && band % 2 == 1;
        const int left = static_cast<int>(band * columnWidth);
        int right = static_cast<int>((band + 1) * columnWidth) - gap;
        if (right <= left) right = left + 1;
        for (std::uint32_t row = 0; row < layout.ledsPerBand; ++row) {
            const std::uint32_t first = band * layout.ledsPerBand;
            const std::uint32_t led = reverse ? first + layout.ledsPerBand - 1 - row : first + row;
            int bottom = static_cast<int>(height - row * rowHeight);
            const int top = static_cast<int>(height - (row + 1) * rowHeight) + gap;
            if (bottom <= top) bottom = top + 1;
            const Ws2812Color& c = frame[led];
            picture.rects.push_back({left, top, right, bottom, IsBlack(c) ? kUnlitCell : c});
        }
    }
    return picture;
}

std::vector<Ws2812Color> RasterizePreview(const PreviewPicture& picture) {
    const int width = std::max(picture.width, 0);
    const int height = std::max(picture.height, 0);
    std::vector<Ws2812Color> pixels(static_cast<std::size_t>(width) * height);
    for (const PreviewRect& rect : picture.rects) {
        const int x0 = std::clamp(rect.left, 0, width);
        const int x1 = std::clamp(rect.right, 0, width);
        const int y0 = std::clamp(rect.top, 0, height);
        const int y1 = std::clamp(rect.bottom, 0, height);
        for (int y = y0; y < y1; ++y)
            std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + x0,
                      pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + x1, rect.colour);
    }
    return pixels;
}
