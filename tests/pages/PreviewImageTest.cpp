// The strip preview: the picture it shows, pixel for pixel, and which frame ends up on screen.

#include "pages/PreviewImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <QApplication>
#include <QFont>
#include <QPixmap>

#include "support/ManualTime.h"
#include "support/QtEvents.h"
#include "support/ReferencePreview.h"
#include "visualisation/VuMeter.h"

namespace {

using Kind = PreviewLayout::Kind;

// Colours of every kind, a third of the LEDs dark (the spectrum shows those grey).
Ws2812Frame RandomFrame(std::size_t leds, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Ws2812Frame frame(leds);
    for (Ws2812Color& c : frame) {
        if (byte(random) < 85) continue;
        c = {static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
             static_cast<std::uint8_t>(byte(random))};
    }
    return frame;
}

// A VU meter's frame with its gradient and peak markers.
Ws2812Frame MeterFrame(std::uint32_t leds, bool stereo, float level) {
    VuMeterOptions options;
    options.layout.peakDetect = true;
    options.layout.stereoSeparate = stereo;
    VuMeter meter;
    meter.Update(LevelPair{level, level * 0.6f}, leds, options);
    meter.Update(LevelPair{level * 0.5f, level * 0.3f}, leds, options);
    return meter.Frame();
}

std::string FirstDifference(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size()) return "sizes differ";
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y) && count++ == 0)
                first << "first at (" << x << ", " << y << "): expected " << std::hex
                      << expected.pixel(x, y) << ", shown " << actual.pixel(x, y) << std::dec;
    return std::to_string(count) + " pixels differ, " + first.str();
}

// Counts the paint events a widget receives.
// Paints, and the repaints the widget asked for itself (update() posts an UpdateRequest to the
// window; the display server's exposures paint without one, whenever they come).
class PaintCounter : public QObject {
public:
    int paints = 0;
    int requests = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        if (event->type() == QEvent::UpdateRequest) ++requests;
        return false;
    }
};

class PreviewImageTest : public ::testing::Test {
protected:
    void ResizeTo(QSize size) {
        image.resize(size);
        ASSERT_TRUE(ProcessEventsUntil([&] { return image.size() == size; }));
    }

    void ShowAndWait(const Ws2812Frame& frame, const PreviewLayout& layout) {
        image.ShowFrame(frame, layout);
        ASSERT_TRUE(ProcessEventsUntil([&] { return !image.RefreshPending(); }));
    }

    // What the widget paints on screen, in the reference's format.
    QImage Shown() { return image.grab().toImage().convertToFormat(QImage::Format_RGB888); }

    // Delivers what is already posted (an update() among it) without waiting for a timer.
    static void DeliverPosted() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QImage ShownBitmap() const { return image.Bitmap().convertToFormat(QImage::Format_RGB888); }

    // The preview's pace runs on this; it stands still unless a test moves it, so a frame that
    // comes after a drawing always waits for the period.
    ManualTime time;
    PreviewImage image{nullptr, time};
};

TEST_F(PreviewImageTest, LooksAsItAlwaysHas) {
    struct Case {
        const char* what;
        PreviewLayout layout;
        Ws2812Frame first;
        Ws2812Frame second;
        QSize size;
        std::optional<QSize> sizeOfFirst;  // resized between the frames
    };
    const Case cases[] = {
        {"VU meter, mono, 300 LEDs",
         {Kind::kMeter, 300},
         MeterFrame(300, false, 0.9f),
         MeterFrame(300, false, 0.7f),
         {560, 300},
         std::nullopt},
        {"VU meter, stereo, odd size",
         {Kind::kMeter, 300},
         MeterFrame(300, true, 0.9f),
         MeterFrame(300, true, 0.4f),
         {801, 333},
         std::nullopt},
        {"VU meter, 1 LED",
         {Kind::kMeter, 1},
         RandomFrame(1, 1),
         RandomFrame(1, 2),
         {41, 57},
         std::nullopt},
        {"VU meter, 1024 LEDs on fewer pixels",
         {Kind::kMeter, 1024},
         RandomFrame(1024, 3),
         RandomFrame(1024, 4),
         {560, 220},
         std::nullopt},
        {"VU meter, frame of another strip length",
         {Kind::kMeter, 12},
         RandomFrame(12, 5),
         RandomFrame(10, 6),
         {97, 61},
         std::nullopt},
        {"VU meter, resized between frames",
         {Kind::kMeter, 300},
         MeterFrame(300, true, 1.0f),
         MeterFrame(300, true, 0.2f),
         {333, 201},
         QSize{560, 300}},
        {"VU meter, resized, same frame",
         {Kind::kMeter, 60},
         RandomFrame(60, 7),
         RandomFrame(60, 7),
         {640, 480},
         QSize{123, 45}},
        {"spectrum, serpentine, 300 LEDs",
         {Kind::kSpectrum, 300, 8, true},
         RandomFrame(300, 8),
         RandomFrame(300, 9),
         {560, 300},
         std::nullopt},
        {"spectrum, straight, 300 LEDs, 800x600",
         {Kind::kSpectrum, 300, 8, false},
         RandomFrame(300, 10),
         RandomFrame(300, 11),
         {800, 600},
         std::nullopt},
        {"spectrum, 1 LED",
         {Kind::kSpectrum, 1, 1, false},
         RandomFrame(1, 12),
         RandomFrame(1, 13),
         {41, 57},
         std::nullopt},
        {"spectrum, 1024 LEDs on fewer pixels, leftover LEDs",
         {Kind::kSpectrum, 1024, 30, true},
         RandomFrame(1024, 14),
         RandomFrame(1024, 15),
         {97, 61},
         std::nullopt},
        {"spectrum, grows between frames",
         {Kind::kSpectrum, 300, 10, true},
         RandomFrame(300, 16),
         RandomFrame(300, 17),
         {640, 480},
         QSize{200, 100}},
    };
    image.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResizeTo(c.sizeOfFirst.value_or(c.size));
        ShowAndWait(c.first, c.layout);
        ResizeTo(c.size);
        ShowAndWait(c.second, c.layout);
        const QImage expected = ReferencePreviewPicture(c.second, c.layout, c.size);
        const QImage shown = Shown();
        EXPECT_TRUE(expected == shown) << FirstDifference(expected, shown);
        EXPECT_TRUE(expected == image.Bitmap().convertToFormat(QImage::Format_RGB888))
            << FirstDifference(expected, image.Bitmap().convertToFormat(QImage::Format_RGB888));
    }
}

TEST_F(PreviewImageTest, TheNewestOfFramesComingFasterThanTheScreenIsShown) {
    const PreviewLayout layout{Kind::kSpectrum, 300, 8, true};
    const QSize size(560, 300);
    image.show();
    ResizeTo(size);
    // Frames far faster than a screen refresh; whichever of them get drawn on the way, the
    // last one is on screen in the end.
    for (unsigned seed = 0; seed < 5; ++seed) image.ShowFrame(RandomFrame(300, seed), layout);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !image.RefreshPending(); }));
    DeliverPosted();
    const QImage expected = ReferencePreviewPicture(RandomFrame(300, 4), layout, size);
    EXPECT_TRUE(expected == ShownBitmap()) << FirstDifference(expected, ShownBitmap());
    EXPECT_TRUE(expected == Shown()) << FirstDifference(expected, Shown());
}

// A page hands a frame over on every tick, so a frame that came too soon is drawn with the
// first one after the period, in that tick's own wake-up rather than a timer's.
TEST_F(PreviewImageTest, TheFirstFrameAfterThePeriodIsDrawnAtOnce) {
    const PreviewLayout layout{Kind::kMeter, 300};
    image.show();
    ResizeTo({300, 120});
    ShowAndWait(RandomFrame(300, 41), layout);
    image.ShowFrame(RandomFrame(300, 42), layout);
    ASSERT_TRUE(image.RefreshPending()) << "within the period";
    // No events are processed meanwhile, so no timer can draw the waiting frame.
    time.Advance(std::chrono::milliseconds(200));
    image.ShowFrame(RandomFrame(300, 43), layout);
    EXPECT_FALSE(image.RefreshPending());
    const QImage expected = ReferencePreviewPicture(RandomFrame(300, 43), layout, image.size());
    EXPECT_TRUE(expected == ShownBitmap()) << FirstDifference(expected, ShownBitmap());
}

// The captions are laid out once for a size; a new default font lays them out again.
TEST_F(PreviewImageTest, CaptionsFollowAChangeOfTheDefaultFont) {
    const PreviewLayout layout{Kind::kMeter, 300};
    const QFont original = QApplication::font();
    struct RestoreFont {
        QFont font;
        ~RestoreFont() { QApplication::setFont(font); }
    } restore{original};
    image.show();
    ResizeTo({560, 300});
    ShowAndWait(MeterFrame(300, false, 0.9f), layout);

    QFont larger = original;
    larger.setPointSizeF(original.pointSizeF() * 2);
    QApplication::setFont(larger);
    ShowAndWait(MeterFrame(300, false, 0.5f), layout);
    const QImage expected =
        ReferencePreviewPicture(MeterFrame(300, false, 0.5f), layout, image.size());
    EXPECT_TRUE(expected == ShownBitmap()) << FirstDifference(expected, ShownBitmap());
}

TEST_F(PreviewImageTest, AnUnchangedFrameCostsNoDrawingAndNoRepaint) {
    struct Case {
        const char* what;
        PreviewLayout layout;
        Ws2812Frame frame;
    };
    const Ws2812Frame frame = RandomFrame(300, 21);
    const Case cases[] = {
        {"other colours", {Kind::kMeter, 300}, RandomFrame(300, 22)},
        {"other LED count", {Kind::kMeter, 200}, RandomFrame(200, 21)},
        {"other leds per band", {Kind::kSpectrum, 300, 10, false}, frame},
        {"other wiring", {Kind::kSpectrum, 300, 10, true}, frame},
        {"other page", {Kind::kMeter, 300}, frame},
    };
    PaintCounter counter;
    image.installEventFilter(&counter);
    image.show();
    ResizeTo({400, 200});
    ShowAndWait(frame, {Kind::kSpectrum, 300, 8, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A change is drawn and repainted.
        const int paintsBefore = counter.paints;
        const int requestsBefore = counter.requests;
        ShowAndWait(c.frame, c.layout);
        ASSERT_TRUE(ProcessEventsUntil([&] { return counter.paints > paintsBefore; }));
        EXPECT_GT(counter.requests, requestsBefore);
        const QImage expected = ReferencePreviewPicture(c.frame, c.layout, image.size());
        EXPECT_TRUE(expected == ShownBitmap()) << FirstDifference(expected, ShownBitmap());

        // The same again: no drawing, nothing waiting, no repaint asked for.
        DeliverPosted();
        const qint64 drawn = image.Bitmap().cacheKey();
        const int requests = counter.requests;
        image.ShowFrame(Ws2812Frame(c.frame), c.layout);
        EXPECT_FALSE(image.RefreshPending());
        DeliverPosted();
        EXPECT_EQ(drawn, image.Bitmap().cacheKey());
        EXPECT_EQ(requests, counter.requests);
    }
}

TEST_F(PreviewImageTest, HiddenItDrawsNothingAndShowsTheNewestFrameWhenBack) {
    const PreviewLayout layout{Kind::kMeter, 300};
    image.show();
    ResizeTo({300, 120});
    ShowAndWait(RandomFrame(300, 31), layout);
    const QImage before = ShownBitmap();

    image.hide();
    image.ShowFrame(RandomFrame(300, 32), layout);
    image.ShowFrame(RandomFrame(300, 33), layout);
    DeliverPosted();
    EXPECT_EQ(before, ShownBitmap()) << "drawn while hidden";

    bool shownSignal = false;
    QObject::connect(&image, &PreviewImage::Shown, [&] { shownSignal = true; });
    image.show();
    EXPECT_TRUE(shownSignal);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !image.RefreshPending(); }));
    const QImage expected = ReferencePreviewPicture(RandomFrame(300, 33), layout, image.size());
    EXPECT_TRUE(expected == ShownBitmap()) << FirstDifference(expected, ShownBitmap());
}

}  // namespace
