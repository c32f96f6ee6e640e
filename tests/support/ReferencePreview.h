#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include "visualisation/PreviewGeometry.h"

// The preview as it has always been drawn: a new RGB888 bitmap per frame, black, one filled
// rectangle per cell in list order and the captions in white on top. The preview's tests
// compare its picture with this one, and its benchmark measures against this way of drawing.
inline QImage ReferencePreviewPicture(const Ws2812Frame& frame, const PreviewLayout& layout,
                                      QSize size) {
    const PreviewPicture picture = LayOutPreview(frame, layout, size.width(), size.height());
    QImage bitmap(picture.width, picture.height, QImage::Format_RGB888);
    bitmap.fill(Qt::black);
    QPainter painter(&bitmap);
    for (const PreviewRect& rect : picture.rects)
        painter.fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                         QColor(rect.colour.r, rect.colour.g, rect.colour.b));
    painter.setPen(Qt::white);
    const int ascent = painter.fontMetrics().ascent();
    for (const PreviewCaption& caption : picture.captions)
        painter.drawText(caption.x, caption.y + ascent, QString::fromStdString(caption.text));
    return bitmap;
}
