#include "pages/PreviewCanvas.h"

#include <cstring>

#include <QFontMetrics>
#include <QPainter>
#include <QString>

namespace {

// Antialiasing may reach a pixel past a glyph's bounding box.
constexpr int kCaptionMargin = 2;

}  // namespace

void PreviewCanvas::Render(const Ws2812Frame& frame, const PreviewLayout& layout, QSize size) {
    if (image.size() != size) {
        image = QImage(size, QImage::Format_RGB32);
        captionsLaidOut.clear();
        placed.clear();
    }
    if (image.isNull()) return;
    // A 32-bit RGB word per pixel is the layout of Format_RGB32 on every byte order.
    PaintPreview(frame, layout, image.width(), image.height(),
                 reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4);
    LayOutCaptions(PreviewCaptions(frame, layout, image.height()));
    DrawCaptions();
}

void PreviewCanvas::LayOutCaptions(const std::vector<PreviewCaption>& captions) {
    // A painter on an image writes in the default font at the image's resolution.
    const QFont font;
    if (captions == captionsLaidOut && font == captionFont) return;
    captionsLaidOut = captions;
    captionFont = font;
    placed.clear();
    captionArea = QRect();
    const QFontMetrics metrics(font, &image);
    for (const PreviewCaption& caption : captions) {
        const QString text = QString::fromStdString(caption.text);
        const QPoint topLeft(caption.x, caption.y);
        const QRect area =
            metrics.boundingRect(text)
                .translated(topLeft + QPoint(0, metrics.ascent()))
                .adjusted(-kCaptionMargin, -kCaptionMargin, kCaptionMargin, kCaptionMargin);
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        placed.push_back({laidOut, topLeft});
        captionArea |= area;
    }
    captionArea &= image.rect();
}

void PreviewCanvas::DrawCaptions() {
    if (placed.empty() || captionArea.isEmpty()) return;
    // Antialiased text blends into an RGB888 picture with a rounding of its own, so the
    // captions are drawn into an RGB888 copy of the area around them and copied back: they
    // look exactly as they always have, at the cost of a few thousand pixels converted. One
    // copy for all of them: a painter costs more to set up than the pixels between them.
    QImage patch = image.copy(captionArea).convertToFormat(QImage::Format_RGB888);
    {
        QPainter painter(&patch);
        painter.setPen(Qt::white);
        for (const PlacedCaption& caption : placed)
            painter.drawStaticText(caption.topLeft - captionArea.topLeft(), caption.text);
    }
    const QImage back = patch.convertToFormat(QImage::Format_RGB32);
    const std::size_t rowBytes = static_cast<std::size_t>(back.width()) * 4;
    for (int y = 0; y < back.height(); ++y) {
        std::memcpy(image.scanLine(captionArea.top() + y) + captionArea.left() * 4,
                    back.constScanLine(y), rowBytes);
    }
}
