/*
 * Turns a strip frame into a preview picture of rectangles and captions, and paints it.
 * MeterPreview and SpectrumPreview build the rectangle list, and LayOutPreview picks one of them
 * by the layout kind. RasterizePreview and PaintPreview fill pixels in list order, so later
 * rectangles cover earlier ones. PaintRects paints each run of identical rows once and copies it
 * down.
 */
#include "visualisation/PreviewGeometry.h"

#include <algorithm>
#include <cstring>

#include "visualisation/SpectrumDisplay.h"

namespace {

// Used instead of black so that unlit spectrum cells stay visible against the black background.
constexpr Ws2812Color kUnlitCell{24, 24, 24};

bool IsBlack(const Ws2812Color& colour) {
    return colour.r == 0 && colour.g == 0 && colour.b == 0;
}

// The meter's upper half shows the colours, the lower half three equal channel stripes with the
// rest of the height going to the last.
struct MeterRows {
    int top;
    int band;
};

// For height 100: top 50 and band 16, so the stripes start at rows 50, 66 and 82, and the last one
// takes 18 rows.
MeterRows MeterRowsOf(int height) {
    const int top = height / 2;
    return {top, (height - top) / 3};
}

// Shared by MeterPreview and PreviewCaptions, so captions appear exactly when the columns do.
bool MeterShowsFrame(const Ws2812Frame& frame, std::uint32_t ledCount) {
    return ledCount != 0 && frame.size() == ledCount;
}

std::vector<PreviewCaption> MeterCaptions(int height) {
    const MeterRows rows = MeterRowsOf(height);
    return {{2, 1, "preview"},
            {2, rows.top + 1, "R"},
            {2, rows.top + rows.band + 1, "G"},
            {2, rows.top + 2 * rows.band + 1, "B"}};
}

std::uint32_t Word(const Ws2812Color& c) {
    return 0xff000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// Rows that no rectangle begins or ends between are covered by the same rectangles in the
// same order, so they are equal: each such run of rows is painted once and copied down. A
// preview has a handful of such runs (the meter's stripes, the spectrum's cell rows).
void PaintRects(const PreviewPicture& picture, std::uint32_t* pixels, std::ptrdiff_t stride) {
    const int width = picture.width;
    const int height = picture.height;
    // cut[y] marks a row where some rectangle starts or stops, with edges outside the picture
    // clamped to it; row 0 always opens a run.
    std::vector<char> cut(static_cast<std::size_t>(height) + 1, 0);
    cut[0] = 1;
    for (const PreviewRect& rect : picture.rects) {
        cut[static_cast<std::size_t>(std::clamp(rect.top, 0, height))] = 1;
        cut[static_cast<std::size_t>(std::clamp(rect.bottom, 0, height))] = 1;
    }
    int y0 = 0;
    while (y0 < height) {
        int y1 = y0 + 1;
        while (y1 < height && !cut[static_cast<std::size_t>(y1)]) ++y1;
        std::uint32_t* first = pixels + y0 * stride;
        // Each run starts from the black background; the rectangles covering row y0 are then
        // filled in list order.
        std::fill_n(first, width, 0xff000000u);
        for (const PreviewRect& rect : picture.rects) {
            if (rect.top > y0 || rect.bottom <= y0) continue;
            const int x0 = std::clamp(rect.left, 0, width);
            const int x1 = std::clamp(rect.right, 0, width);
            if (x1 > x0) std::fill(first + x0, first + x1, Word(rect.colour));
        }
        // The run's other rows copy its finished first row, which holds only because no rectangle
        // edge falls inside the run.
        for (int y = y0 + 1; y < y1; ++y)
            std::memcpy(pixels + y * stride, first, sizeof(std::uint32_t) * width);
        y0 = y1;
    }
}

}  // namespace

PreviewPicture MeterPreview(const Ws2812Frame& frame, std::uint32_t ledCount, int width,
                            int height) {
    PreviewPicture picture{width, height, {}, {}};
    if (!MeterShowsFrame(frame, ledCount)) return picture;

    const auto [top, band] = MeterRowsOf(height);
    // A fractional step spreads the rounding evenly: 10 LEDs over 25 pixels give columns
    // alternately 2 and 3 wide.
    const double step = static_cast<double>(width) / ledCount;
    picture.rects.reserve(static_cast<std::size_t>(ledCount) * 4);
    for (std::uint32_t i = 0; i < ledCount; ++i) {
        const int x0 = static_cast<int>(i * step);
        int x1 = static_cast<int>((i + 1) * step);
        // With more LEDs than pixels a column would be empty; it is widened to one pixel, and
        // later LEDs paint over it.
        if (x1 <= x0) x1 = x0 + 1;
        const Ws2812Color& c = frame[i];
        picture.rects.push_back({x0, 0, x1, top, c});
        picture.rects.push_back({x0, top, x1, top + band, {c.r, 0, 0}});
        picture.rects.push_back({x0, top + band, x1, top + 2 * band, {0, c.g, 0}});
        picture.rects.push_back({x0, top + 2 * band, x1, height, {0, 0, c.b}});
    }
    picture.captions = MeterCaptions(height);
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
    // A one-pixel gap between cells is left only when both cell sides are at least 4 pixels, so
    // small cells are not eaten by it.
    const int gap = (columnWidth >= 4.0 && rowHeight >= 4.0) ? 1 : 0;
    picture.rects.reserve(static_cast<std::size_t>(layout.bandCount) * layout.ledsPerBand);
    for (std::uint32_t band = 0; band < layout.bandCount; ++band) {
        // With alternateDirection the odd bands run backwards: with 8 LEDs per band, row 0 of band
        // 1 is LED 15. The picture still rises from the bottom.
        const bool reverse = alternateDirection && band % 2 == 1;
        const int left = static_cast<int>(band * columnWidth);
        int right = static_cast<int>((band + 1) * columnWidth) - gap;
        if (right <= left) right = left + 1;
        for (std::uint32_t row = 0; row < layout.ledsPerBand; ++row) {
            const std::uint32_t first = band * layout.ledsPerBand;
            const std::uint32_t led = reverse ? first + layout.ledsPerBand - 1 - row : first + row;
            // Rows count up from the bottom: with height 80 and 8 rows, row 0 covers pixels 71..79
            // when there is a gap, which sits at each cell's top.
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
    // Negative sizes count as empty, and rectangles are clipped, so one wholly outside fills
    // nothing.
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

PreviewPicture LayOutPreview(const Ws2812Frame& frame, const PreviewLayout& layout, int width,
                             int height) {
    if (layout.kind == PreviewLayout::Kind::kMeter)
        return MeterPreview(frame, layout.ledCount, width, height);
    return SpectrumPreview(frame, layout.ledCount, layout.ledsPerBand, layout.alternateDirection,
                           width, height);
}

std::vector<PreviewCaption> PreviewCaptions(const Ws2812Frame& frame, const PreviewLayout& layout,
                                            int height) {
    // Only a meter preview that shows its columns gets captions; the spectrum never has any.
    if (layout.kind != PreviewLayout::Kind::kMeter || !MeterShowsFrame(frame, layout.ledCount))
        return {};
    return MeterCaptions(height);
}

void PaintPreview(const Ws2812Frame& frame, const PreviewLayout& layout, int width, int height,
                  std::uint32_t* pixels, std::ptrdiff_t stride) {
    // Nothing is painted for an empty size; otherwise `pixels` must hold height rows of at least
    // width words, stride apart.
    if (width <= 0 || height <= 0) return;
    PaintRects(LayOutPreview(frame, layout, width, height), pixels, stride);
}
