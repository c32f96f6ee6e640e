#pragma once

#include <QImage>
#include <QWidget>

#include "visualisation/PreviewGeometry.h"

// The strip preview of an audio page: a bitmap the page draws into on its ticks, painted as it
// stands. It grows with the page.
class PreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewImage(QWidget* parent = nullptr);

    // Redraws the bitmap at the widget's current size from `picture` and schedules a repaint.
    void Draw(const PreviewPicture& picture);

    const QImage& Bitmap() const { return bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap;
};
