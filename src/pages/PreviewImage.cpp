#include "pages/PreviewImage.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(40, 40);
}

void PreviewImage::Draw(const PreviewPicture& picture) {
    bitmap = QImage(picture.width, picture.height, QImage::Format_RGB888);
    if (!bitmap.isNull()) {
        bitmap.fill(Qt::black);
        QPainter painter(&bitmap);
        for (const PreviewRect& rect : picture.rects)
            painter.fillRect(
                QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                QColor(rect.colour.r, rect.colour.g, rect.colour.b));
        // Captions are placed by their top-left corner, on a transparent background.
        painter.setPen(Qt::white);
        const int ascent = painter.fontMetrics().ascent();
        for (const PreviewCaption& caption : picture.captions)
            painter.drawText(caption.x, caption.y + ascent, QString::fromStdString(caption.text));
    }
    update();
}

void PreviewImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (bitmap.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(0, 0, bitmap);
}
