// Cost of an audio page's preview per tick, on the GUI thread, at 300 LEDs: the way it used to
// be drawn (a new RGB888 bitmap per tick, one filled rectangle per cell, the window's
// background painted behind it and the bitmap converted on every paint), against the kept
// RGB32 picture drawn straight and blitted as it is. A new frame every tick is the worst case:
// the preview draws at most 30 times a second and not at all when the frame is unchanged.
//   preview_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <random>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "pages/PreviewCanvas.h"
#include "pages/PreviewImage.h"
#include "support/ReferencePreview.h"
#include "visualisation/PreviewGeometry.h"

namespace {

constexpr std::uint32_t kLeds = 300;

Ws2812Frame RandomFrame(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Ws2812Frame frame(kLeds);
    for (Ws2812Color& c : frame)
        c = {static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
             static_cast<std::uint8_t>(byte(random))};
    return frame;
}

PreviewLayout LayoutOf(int page) {
    return page == 0 ? PreviewLayout{PreviewLayout::Kind::kMeter, kLeds}
                     : PreviewLayout{PreviewLayout::Kind::kSpectrum, kLeds, 8, true};
}

// What a window's backing store holds; painting into it is the last step of a repaint.
QImage BackingStore(QSize size) {
    return QImage(size, QImage::Format_RGB32);
}

void Before(benchmark::State& state) {
    const QSize size(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const PreviewLayout layout = LayoutOf(static_cast<int>(state.range(0)));
    const Ws2812Frame frames[] = {RandomFrame(1), RandomFrame(2)};
    QImage window = BackingStore(size);
    const QColor background = QPalette().color(QPalette::Window);
    unsigned tick = 0;
    for (auto _ : state) {
        const QImage bitmap = ReferencePreviewPicture(frames[tick++ % 2], layout, size);
        QPainter painter(&window);
        painter.fillRect(window.rect(), background);
        painter.drawImage(0, 0, bitmap);
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}

void After(benchmark::State& state) {
    const QSize size(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const PreviewLayout layout = LayoutOf(static_cast<int>(state.range(0)));
    const Ws2812Frame frames[] = {RandomFrame(1), RandomFrame(2)};
    QImage window = BackingStore(size);
    PreviewCanvas canvas;
    unsigned tick = 0;
    for (auto _ : state) {
        canvas.Render(frames[tick++ % 2], layout, size);
        QPainter painter(&window);
        painter.drawImage(window.rect(), canvas.Image(), window.rect());
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}

// A tick whose frame is the one already shown.
void AfterUnchanged(benchmark::State& state) {
    const QSize size(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const PreviewLayout layout = LayoutOf(static_cast<int>(state.range(0)));
    const Ws2812Frame frame = RandomFrame(1);
    PreviewImage image;
    image.resize(size);
    image.ShowFrame(frame, layout);
    for (auto _ : state) {
        image.ShowFrame(frame, layout);
        benchmark::DoNotOptimize(image.RefreshPending());
    }
}

// Arguments: page (0 VU meter, 1 spectrum), width, height.
void Cases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"spectrum", "width", "height"});
    for (int page : {0, 1})
        for (const auto& [width, height] : {std::pair{560, 300}, std::pair{800, 600}})
            bench->Args({page, width, height});
    // Qt converts large images on worker threads; their time counts too.
    bench->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Before)->Apply(Cases);
BENCHMARK(After)->Apply(Cases);
BENCHMARK(AfterUnchanged)->Apply(Cases);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
