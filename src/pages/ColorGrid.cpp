#include "pages/ColorGrid.h"

#include <QMouseEvent>

ColorGrid::ColorGrid(QWidget* parent) : QTableWidget(parent) {}

void ColorGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (previous.isValid()) emit currentCellLeaving(previous.row(), previous.column());
    QTableWidget::currentChanged(current, previous);
}

void ColorGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex pressed = indexAt(event->position().toPoint());
    pressedOnCurrent_ =
        event->button() == Qt::LeftButton && pressed.isValid() && pressed == currentIndex();
    QTableWidget::mousePressEvent(event);
}

void ColorGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    const bool clickedCurrent = pressedOnCurrent_ && event->button() == Qt::LeftButton &&
                                indexAt(event->position().toPoint()) == currentIndex();
    pressedOnCurrent_ = false;
    if (clickedCurrent) emit currentCellClicked();
}

void ColorGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    // The release that ends a double-click must not count as a click on the current cell,
    // otherwise a double-click would open the editor by itself.
    pressedOnCurrent_ = false;
    emit gridDoubleClicked();
}
