/*
 * Checks the preview pictures. MeterPreview gives each LED a column: the upper part shows its
 * colour, and three stripes below show its red, green and blue alone. SpectrumPreview draws bands
 * as columns of cells rising from the bottom, with gaps between cells and grey for unlit LEDs.
 * RasterizePreview turns the rectangles into row-major pixels clipped to the picture. PaintPreview
 * must write those same pixels as words into a strided buffer. A frame whose size differs from the
 * LED count gives no rectangles.
 */
#include "visualisation/PreviewGeometry.h"

#include <gtest/gtest.h>

#include <set>

namespace {

Ws2812Color Pixel(const PreviewPicture& picture, const std::vector<Ws2812Color>& pixels, int x,
                  int y) {
    return pixels[static_cast<std::size_t>(y) * picture.width + x];
}

TEST(MeterPreview, ShowsEachLedAndItsChannelsInStripes) {
    const Ws2812Frame frame = {{10, 20, 30}, {200, 0, 100}, {0, 0, 0}, {255, 255, 255}};
    // Four LEDs on 100 pixels make 25-pixel columns, so x = 30 lies in LED 1 (columns 25..49) and
    // x = 99 in LED 3.
    const PreviewPicture picture = MeterPreview(frame, 4, 100, 61);
    // top = 30, stripe = (61 - 30) / 3 = 10, blue takes the rest (rows 50..60).
    const auto pixels = RasterizePreview(picture);
    struct Probe {
        int y;
        Ws2812Color expected;
    };
    const Probe probes[] = {
        {0, {200, 0, 100}}, {29, {200, 0, 100}}, {30, {200, 0, 0}}, {39, {200, 0, 0}},
        {40, {0, 0, 0}},    {49, {0, 0, 0}},     {50, {0, 0, 100}}, {60, {0, 0, 100}},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(Pixel(picture, pixels, 30, probe.y), probe.expected) << "row " << probe.y;
    // Row 45 is in the green stripe: LED 0 shows its green of 20 up to column 24, and LED 1 shows
    // 0 from column 25.
    EXPECT_EQ(Pixel(picture, pixels, 0, 45), (Ws2812Color{0, 20, 0}));
    EXPECT_EQ(Pixel(picture, pixels, 24, 45), (Ws2812Color{0, 20, 0}));
    EXPECT_EQ(Pixel(picture, pixels, 25, 45), (Ws2812Color{0, 0, 0}));
    EXPECT_EQ(Pixel(picture, pixels, 99, 0), (Ws2812Color{255, 255, 255}));

    ASSERT_EQ(picture.captions.size(), 4u);
    EXPECT_EQ(picture.captions[0].text, "preview");
    EXPECT_EQ(picture.captions[0].x, 2);
    EXPECT_EQ(picture.captions[0].y, 1);
    EXPECT_EQ(picture.captions[1].text, "R");
    // Each channel caption sits one row below the top of its stripe: 31, 41, 51.
    EXPECT_EQ(picture.captions[1].y, 31);
    EXPECT_EQ(picture.captions[2].text, "G");
    EXPECT_EQ(picture.captions[2].y, 41);
    EXPECT_EQ(picture.captions[3].text, "B");
    EXPECT_EQ(picture.captions[3].y, 51);
}

TEST(MeterPreview, ColumnsFollowTheFractionalStep) {
    const Ws2812Frame frame(3, Ws2812Color{1, 1, 1});
    const PreviewPicture picture = MeterPreview(frame, 3, 10, 9);
    // step 3.33: columns 0..2, 3..5, 6..9.
    EXPECT_EQ(picture.rects[0].left, 0);
    EXPECT_EQ(picture.rects[0].right, 3);
    EXPECT_EQ(picture.rects[4].left, 3);
    EXPECT_EQ(picture.rects[4].right, 6);
    EXPECT_EQ(picture.rects[8].left, 6);
    EXPECT_EQ(picture.rects[8].right, 10);
}

TEST(MeterPreview, MoreLedsThanPixelsStillGiveEveryLedAColumn) {
    const Ws2812Frame frame(500, Ws2812Color{0, 255, 0});
    const PreviewPicture picture = MeterPreview(frame, 500, 100, 40);
    // 500 LEDs × 4 rectangles. Columns stay one pixel wide and inside the picture, so neighbouring
    // LEDs share pixels.
    ASSERT_EQ(picture.rects.size(), 2000u);
    for (const PreviewRect& rect : picture.rects) {
        EXPECT_EQ(rect.right - rect.left, 1);
        EXPECT_LE(rect.right, 100);
    }
}

TEST(MeterPreview, NothingButBlackWithoutLedsOrWithAStaleFrame) {
    EXPECT_TRUE(MeterPreview({}, 0, 100, 50).rects.empty());
    EXPECT_TRUE(MeterPreview({}, 0, 100, 50).captions.empty());
    // A frame of 3 LEDs against a count of 4 is stale: nothing is drawn and every pixel is black.
    const PreviewPicture stale = MeterPreview(Ws2812Frame(3), 4, 100, 50);
    EXPECT_TRUE(stale.rects.empty());
    for (const Ws2812Color& pixel : RasterizePreview(stale)) ASSERT_EQ(pixel, Ws2812Color{});
}

TEST(SpectrumPreview, CellsWithGapsAndGreyForUnlitLeds) {
    // Two bands of 4 LEDs on 80 x 40: cells 40 x 10, so a gap of one pixel.
    Ws2812Frame frame(8);
    frame[0] = {0, 255, 0};
    frame[1] = {85, 169, 0};
    frame[4] = {0, 255, 0};
    const PreviewPicture picture = SpectrumPreview(frame, 8, 4, false, 80, 40);
    ASSERT_EQ(picture.rects.size(), 8u);
    // Rectangles go band by band, bottom cell first. rects[0] is LED 0 at the bottom left,
    // covering rows 31..39 and columns 0..38, with right and bottom exclusive.
    const PreviewRect& bottomLeft = picture.rects[0];
    EXPECT_EQ(bottomLeft.left, 0);
    EXPECT_EQ(bottomLeft.right, 39);
    EXPECT_EQ(bottomLeft.top, 31);
    EXPECT_EQ(bottomLeft.bottom, 40);
    EXPECT_EQ(bottomLeft.colour, (Ws2812Color{0, 255, 0}));
    EXPECT_EQ(picture.rects[2].colour, (Ws2812Color{24, 24, 24}));
    EXPECT_EQ(picture.rects[4].left, 40);
    EXPECT_EQ(picture.rects[4].right, 79);

    const auto pixels = RasterizePreview(picture);
    EXPECT_EQ(Pixel(picture, pixels, 10, 35), (Ws2812Color{0, 255, 0}));
    EXPECT_EQ(Pixel(picture, pixels, 10, 25), (Ws2812Color{85, 169, 0}));
    EXPECT_EQ(Pixel(picture, pixels, 10, 30), (Ws2812Color{0, 0, 0}));  // the gap row
    EXPECT_EQ(Pixel(picture, pixels, 39, 35), (Ws2812Color{0, 0, 0}));  // the gap column
    EXPECT_EQ(Pixel(picture, pixels, 10, 5), (Ws2812Color{24, 24, 24}));
    EXPECT_TRUE(picture.captions.empty());
}

TEST(SpectrumPreview, SmallCellsHaveNoGap) {
    const Ws2812Frame frame(24, Ws2812Color{0, 255, 0});
    const PreviewPicture picture = SpectrumPreview(frame, 24, 8, false, 9, 100);
    // Cells 3 x 12.5: narrower than 4, so they touch.
    EXPECT_EQ(picture.rects[0].right, 3);
    EXPECT_EQ(picture.rects[8].left, 3);
    EXPECT_EQ(picture.rects[0].bottom, 100);
    EXPECT_EQ(picture.rects[0].top, 87);
    EXPECT_EQ(picture.rects[1].bottom, 87);
}

TEST(SpectrumPreview, SerpentineBandsStillRiseFromTheBottom) {
    // Band 1 is wired downwards: its bottom position is LED 7.
    Ws2812Frame frame(8);
    frame[0] = {0, 255, 0};
    frame[7] = {0, 255, 0};
    const PreviewPicture picture = SpectrumPreview(frame, 8, 4, true, 80, 40);
    // rects[4] is band 1's bottom cell and shows LED 7. Its top cell, rects[7], shows LED 4, which
    // is unlit and so grey.
    EXPECT_EQ(picture.rects[0].colour, (Ws2812Color{0, 255, 0}));
    EXPECT_EQ(picture.rects[4].colour, (Ws2812Color{0, 255, 0}));
    EXPECT_EQ(picture.rects[4].bottom, 40);
    EXPECT_EQ(picture.rects[7].colour, (Ws2812Color{24, 24, 24}));
}

TEST(SpectrumPreview, LeftoverLedsAreNotShown) {
    const Ws2812Frame frame(60, Ws2812Color{0, 255, 0});
    const PreviewPicture picture = SpectrumPreview(frame, 60, 8, false, 70, 80);
    // 60 LEDs at 8 per band make 7 whole bands and 56 cells; LEDs 56..59 are dropped.
    EXPECT_EQ(picture.rects.size(), 56u);
    // Seven columns of 10 pixels, the last one ending at the gap before the right edge.
    EXPECT_EQ(picture.rects.back().left, 60);
    EXPECT_EQ(picture.rects.back().right, 69);
}

TEST(SpectrumPreview, NothingWithoutBandsOrWithAStaleFrame) {
    EXPECT_TRUE(SpectrumPreview({}, 0, 8, false, 50, 50).rects.empty());
    // Zero LEDs per band, and a 7-LED frame for a count of 8, each give no rectangles.
    EXPECT_TRUE(SpectrumPreview(Ws2812Frame(8), 8, 0, false, 50, 50).rects.empty());
    EXPECT_TRUE(SpectrumPreview(Ws2812Frame(7), 8, 8, false, 50, 50).rects.empty());
}

TEST(RasterizePreview, ClipsToThePicture) {
    // A rectangle reaching past every edge fills all 4 × 3 pixels. A picture of no width or height
    // gives no pixels, even with a rectangle in it.
    PreviewPicture picture{4, 3, {{-5, -5, 50, 50, {1, 2, 3}}}, {}};
    for (const Ws2812Color& pixel : RasterizePreview(picture))
        EXPECT_EQ(pixel, (Ws2812Color{1, 2, 3}));
    PreviewPicture nothing{0, 0, {{0, 0, 1, 1, {1, 2, 3}}}, {}};
    EXPECT_TRUE(RasterizePreview(nothing).empty());
}

TEST(PaintPreview, GivesThePixelsOfTheLaidOutPicture) {
    struct Case {
        const char* what;
        PreviewLayout layout;
        std::size_t frameSize;
        int width;
        int height;
    };
    const Case cases[] = {
        {"meter", {PreviewLayout::Kind::kMeter, 300}, 300, 560, 300},
        {"meter, more LEDs than pixels", {PreviewLayout::Kind::kMeter, 1024}, 1024, 97, 61},
        {"meter, stale frame", {PreviewLayout::Kind::kMeter, 12}, 10, 50, 40},
        {"meter, one row", {PreviewLayout::Kind::kMeter, 3}, 3, 7, 1},
        {"spectrum, serpentine", {PreviewLayout::Kind::kSpectrum, 300, 8, true}, 300, 801, 333},
        {"spectrum, more LEDs per band than rows",
         {PreviewLayout::Kind::kSpectrum, 1024, 100, false},
         1024,
         64,
         45},
        {"spectrum, no band", {PreviewLayout::Kind::kSpectrum, 3, 8, false}, 3, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ws2812Frame frame(c.frameSize);
        for (std::size_t i = 0; i < frame.size(); ++i)
            if (i % 3 != 0)
                frame[i] = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13),
                            static_cast<std::uint8_t>(i * 29 + 1)};
        const std::vector<Ws2812Color> expected =
            RasterizePreview(LayOutPreview(frame, c.layout, c.width, c.height));
        // Rows wider than the picture, with a sentinel past its right edge.
        const std::ptrdiff_t stride = c.width + 3;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * c.height, 0x12345678u);
        PaintPreview(frame, c.layout, c.width, c.height, pixels.data(), stride);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const Ws2812Color& e = expected[static_cast<std::size_t>(y) * c.width + x];
                const std::uint32_t want =
                    0xff000000u | std::uint32_t{e.r} << 16 | std::uint32_t{e.g} << 8 | e.b;
                wrong += pixels[static_cast<std::size_t>(y * stride + x)] != want;
            }
            for (int x = c.width; x < stride; ++x)
                wrong += pixels[static_cast<std::size_t>(y * stride + x)] != 0x12345678u;
        }
        // Mismatches are counted rather than asserted one by one, so a wrong case reports once.
        EXPECT_EQ(0, wrong);
    }
}

}  // namespace
