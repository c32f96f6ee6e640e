#include "pages/PreviewImage.h"

#include <chrono>

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

PreviewImage::PreviewImage(QWidget* parent, const TimeSource& time) : QWidget(parent), time(time) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(40, 40);
    // Every pixel comes from the picture, so the background need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    refreshTimer.setSingleShot(true);
    // A coarse timer may fire a little early, which would let a refresh into the period.
    refreshTimer.setTimerType(Qt::PreciseTimer);
    connect(&refreshTimer, &QTimer::timeout, this, &PreviewImage::Refresh);
}

void PreviewImage::ShowFrame(const Ws2812Frame& newFrame, const PreviewLayout& newLayout) {
    if (newFrame != frame || newLayout != layout) {
        frame = newFrame;
        layout = newLayout;
        pending = true;
    }
    if (pending) RequestRefresh();
}

void PreviewImage::RequestRefresh() {
    if (const QScreen* shownOn = screen()) limiter.SetScreenRate(shownOn->refreshRate());
    const auto wait = limiter.WaitBefore(time.Now());
    if (wait == RefreshLimiter::Clock::duration::zero()) {
        refreshTimer.stop();
        Refresh();
        return;
    }
    if (refreshTimer.isActive()) return;  // the newest frame is drawn when it fires
    // A ticking page hands a frame over again soon after the period, and drawing then costs no
    // wake-up of its own; the timer is for a page that has stopped ticking.
    refreshTimer.start(std::chrono::ceil<std::chrono::milliseconds>(wait + limiter.Period()));
}

void PreviewImage::Refresh() {
    // Hidden, the frame keeps waiting; showEvent asks again.
    if (!pending || !OnScreen()) return;
    Render();
    update();
}

void PreviewImage::Render() {
    canvas.Render(frame, layout, size());
    pending = false;
    limiter.Refreshed(time.Now());
}

bool PreviewImage::OnScreen() const {
    return isVisible() && !window()->isMinimized();
}

void PreviewImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit Shown();
    if (pending) RequestRefresh();
}

void PreviewImage::paintEvent(QPaintEvent* event) {
    // A new size is drawn at once, whatever the pace: the area must be painted anyway.
    if (canvas.Image().size() != size()) Render();
    QPainter painter(this);
    painter.drawImage(event->rect(), canvas.Image(), event->rect());
}
