#pragma once

#include <QTableWidget>

// The manual-control table. Besides the usual table it tells its page about the moments the
// editing rules hang on: a cell stops being current, the current cell is clicked again, and a
// double-click anywhere in the table.
class ColorGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit ColorGrid(QWidget* parent = nullptr);

signals:
    // Emitted before the table reacts to the change, so an edit of the old cell can be taken
    // over while its editor is still open.
    void currentCellLeaving(int oldRow, int oldColumn);
    // A press and release of the left button on the cell that was already current.
    void currentCellClicked();
    void gridDoubleClicked();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool pressedOnCurrent_ = false;
};
