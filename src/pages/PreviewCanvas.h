#pragma once

#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStaticText>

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
    struct PlacedCaption {
        QStaticText text;
        QPoint topLeft;
    };

    // Lays the captions out when they or the default font changed: shaping their text cost
    // more than painting the whole picture, and they change only with the preview's height.
    void LayOutCaptions(const std::vector<PreviewCaption>& captions);
    void DrawCaptions();

    QImage image;
    std::vector<PreviewCaption> captionsLaidOut;
    QFont captionFont;
    std::vector<PlacedCaption> placed;
    QRect captionArea;  // where the captions' pixels may fall, within the image
};
