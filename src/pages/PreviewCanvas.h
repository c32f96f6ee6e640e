#pragma once

#include <QImage>
#include <QSize>

#include "common/Ws2812Color.h"
#include "visualisation/PreviewGeometry.h"

// The picture behind a strip preview: one image in the format a window paints fastest, kept
// from one frame to the next and allocated anew only when its size changes.
class PreviewCanvas {
public:
    // Paints the whole picture of `frame` at `size`, captions included.
    void Render(const Ws2812Frame& frame, const PreviewLayout& layout, QSize size);

    const QImage& Image() const { return image; }

private:
    QImage image;
};
