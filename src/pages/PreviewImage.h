#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "common/TimeSource.h"
#include "common/Ws2812Color.h"
#include "pages/PreviewCanvas.h"
#include "visualisation/PreviewGeometry.h"
#include "visualisation/RefreshLimiter.h"

// The strip preview of an audio page, which grows with the page. The pages tick far more often
// than a screen shows, so the picture is redrawn only when what it shows changed, and at most
// at the screen's rate or 30 Hz: a frame that comes sooner waits, and the newest one waiting is
// drawn with the first frame handed over after the period, or one period later when none
// comes. The widget is opaque, so nothing behind it is painted. The period is measured on
// `time`; the timer for a frame left waiting runs on the real clock.
class PreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewImage(QWidget* parent = nullptr, const TimeSource& time = SteadyTime());

    // Shows `frame` laid out by `layout` at the widget's size: at once when the last refresh is
    // a period ago, else later (above). Costs a comparison when nothing changed.
    void ShowFrame(const Ws2812Frame& frame, const PreviewLayout& layout);

    // The picture as last drawn; null until the first drawing.
    const QImage& Bitmap() const { return canvas.Image(); }
    // True while a frame waits for its refresh.
    bool RefreshPending() const { return pending; }

signals:
    // The widget came on screen: its page hands it the newest frame, which it may not have
    // been given while hidden.
    void Shown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RequestRefresh();
    void Refresh();
    void Render();
    bool OnScreen() const;

    Ws2812Frame frame;
    PreviewLayout layout;
    bool pending = false;
    PreviewCanvas canvas;
    const TimeSource& time;
    RefreshLimiter limiter;
    QTimer refreshTimer;
};
