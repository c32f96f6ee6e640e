/*
 * Keeps a window's minimum size at the larger, in each dimension, of a fixed floor and the
 * layout's minimum size hint. It is worked out once at setup and again whenever the window is
 * shown or asks for a new layout.
 */
#include "app/WindowFit.h"

#include <QEvent>
#include <QWidget>

namespace {

class LayoutMinimumKeeper : public QObject {
public:
    LayoutMinimumKeeper(QWidget* window, QSize floor)
        : QObject(window), window(window), floor(floor) {
        window->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window &&
            (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) {
            apply();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // An explicit minimum keeps the layout from setting its own, so both go in here.
    void apply() { window->setMinimumSize(floor.expandedTo(window->minimumSizeHint())); }

    QWidget* const window;
    const QSize floor;
};

}  // namespace

void KeepAtLeastLayoutMinimum(QWidget* window, QSize floor) {
    // The keeper is parented to the window, so it lives and dies with it and the pointer need not
    // be kept.
    new LayoutMinimumKeeper(window, floor);
}
