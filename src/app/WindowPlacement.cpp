#include "app/WindowPlacement.h"

#include <optional>
#include <vector>

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "app/MonitorPlacement.h"
#include "log/Log.h"
#include "settings/Settings.h"

WindowPlacement::WindowPlacement(QMainWindow* window, Logger& log, Settings& settings)
    : QObject(window), window(window), log(log), settings(settings) {
    window->installEventFilter(this);
}

void WindowPlacement::restore() {
    const Settings::FrmMain& stored = settings.frmMain;
    window->resize(stored.width, stored.height);
    window->move(stored.positionX, stored.positionY);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, stored.alwaysOnTop);
    if (stored.maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window) {
        // Only when the program shows the window, not when the window system restores it.
        if (event->type() == QEvent::Show && !event->spontaneous()) ensureOnScreen();
        if (event->type() == QEvent::Show || event->type() == QEvent::Move) {
            rememberShownInNormalState();
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::rememberShownInNormalState() {
    const Qt::WindowStates special =
        Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    if (window->isVisible() && (window->windowState() & special) == 0) shownInNormalState = true;
}

void WindowPlacement::ensureOnScreen() {
    std::vector<QRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        monitors.push_back(screen->availableGeometry());
    }
    const QRect frame = window->frameGeometry();
    const std::optional<QPoint> newPosition =
        PlaceOnFirstMonitorIfLost(frame.left(), frame.top(), frame.width(), monitors);
    if (!newPosition) return;
    log.Print(LogLevel::kInfo, "Moving main window to first monitor\n");
    window->move(*newPosition);
}

void WindowPlacement::store() {
    Settings::FrmMain& stored = settings.frmMain;
    stored.maximized = window->isMaximized();
    if (!stored.maximized) {
        stored.width = window->width();
        stored.height = window->height();
        stored.positionY = window->y();
        stored.positionX = window->x();
        return;
    }
    // The geometry of the normal window, so that un-maximizing at the next start puts it where
    // the user last had it. normalGeometry() is the client area of a window that was shown in
    // its normal state, or the frame position given to move() if it never was; the stored
    // position is the frame's, as move() takes it.
    const QRect normal = window->normalGeometry();
    if (!normal.isValid()) return;
    const QPoint frameOffset =
        shownInNormalState ? window->geometry().topLeft() - window->pos() : QPoint();
    stored.width = normal.width();
    stored.height = normal.height();
    stored.positionY = normal.top() - frameOffset.y();
    stored.positionX = normal.left() - frameOffset.x();
}
