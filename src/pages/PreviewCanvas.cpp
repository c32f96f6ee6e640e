#include "pages/PreviewCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

namespace {

// Antialiasing may reach a pixel past a glyph's bounding box.
constexpr int kCaptionMargin = 2;

}  // namespace

void PreviewCanvas::Render(const Ws2812Frame& frame, const PreviewLayout& layout, QSize size) {
    if (image.size() != size) image = QImage(size, QImage::Format_RGB32);
    if (image.isNull()) return;
    // A 32-bit RGB word per pixel is the layout of Format_RGB32 on every byte order.
    PaintPreview(frame, layout, image.width(), image.height(),
                 reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4);
    const std::vector<PreviewCaption> captions = PreviewCaptions(frame, layout, image.height());
    if (captions.empty()) return;
    // Antialiased text blends into an RGB888 picture with a rounding of its own, so each
    // caption is drawn into an RGB888 copy of the area around it and copied back: the captions
    // look exactly as they always have, at the cost of a few hundred pixels converted.
    // A painter on an image writes in the default font at the image's resolution.
    const QFontMetrics metrics(QFont(), &image);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const PreviewCaption& caption : captions) {
        const QString text = QString::fromStdString(caption.text);
        const QPoint baseline(caption.x, caption.y + metrics.ascent());
        const QRect area =
            metrics.boundingRect(text)
                .translated(baseline)
                .adjusted(-kCaptionMargin, -kCaptionMargin, kCaptionMargin, kCaptionMargin)
                .intersected(image.rect());
        if (area.isEmpty()) continue;
        QImage patch = image.copy(area).convertToFormat(QImage::Format_RGB888);
        {
            // Captions are placed by their top-left corner, on a transparent background.
            QPainter patchPainter(&patch);
            patchPainter.setPen(Qt::white);
            patchPainter.drawText(baseline - area.topLeft(), text);
        }
        painter.drawImage(area.topLeft(), patch);
    }
}
