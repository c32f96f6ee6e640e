#include "pages/PreviewCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

void PreviewCanvas::Render(const Ws2812Frame& frame, const PreviewLayout& layout, QSize size) {
    if (image.size() != size) image = QImage(size, QImage::Format_RGB32);
    if (image.isNull()) return;
    // A 32-bit RGB word per pixel is the layout of Format_RGB32 on every byte order.
    PaintPreview(frame, layout, image.width(), image.height(),
                 reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4);
    const std::vector<PreviewCaption> captions = PreviewCaptions(frame, layout, image.height());
    if (captions.empty()) return;
    // Captions are placed by their top-left corner, on a transparent background.
    QPainter painter(&image);
    painter.setPen(Qt::white);
    const int ascent = painter.fontMetrics().ascent();
    for (const PreviewCaption& caption : captions)
        painter.drawText(caption.x, caption.y + ascent, QString::fromStdString(caption.text));
}
