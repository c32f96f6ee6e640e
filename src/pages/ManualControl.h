#pragma once

#include <cstdint>

#include "shell/FormWS2812.h"

class ColorGrid;
class ColorGridDelegate;
class QCheckBox;
class QKeyEvent;
class QModelIndex;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;
class QTimer;

// A table with one row per LED whose colours are kept in the settings
// (ws2812.manualControl), so the pattern survives a restart.
class TfrmWS2812ManualControl : public FormWS2812 {
    Q_OBJECT
public:
    explicit TfrmWS2812ManualControl(PageHost& host);

    void SetLedCount(std::uint32_t count) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void FormCreate();
    void chbManualControlApplyImmediatelyClick();
    void btnWriteClick();
    void tmrWriteTimer();
    void btnClearAllClick();
    void btnClearLedClick();
    void gridDblClick();
    void gridClickOnCurrent();
    void gridSelectCell(int oldRow, int oldColumn);

private:
    bool gridKeyDown(QKeyEvent* event);
    bool gridKeyPress(QKeyEvent* event);
    bool GridKey(QKeyEvent* event);
    bool EditorKey(QKeyEvent* event);
    void gridDrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;

    void WriteFrame();
    // Takes over (accept) or drops (cancel) the text of a cell, then ends editing.
    void CommitCell(int row, int column, bool accept);
    void CommitCurrentCell(bool accept);
    void ClearRows(int firstRow, int rowCount);
    void FillRow(int row);
    bool EditorOpen() const;
    void OpenEditor(const QKeyEvent* firstKey);

    ColorGrid* grid;
    ColorGridDelegate* gridDelegate;
    QWidget* pnlBottom;
    QPushButton* btnWrite;
    QCheckBox* chbManualControlApplyImmediately;
    QCheckBox* chbWritePeriodically;
    QPushButton* btnClearAll;
    QPushButton* btnClearLed;
    QTimer* tmrWrite;

    // Only while armed may the in-place editor open; every commit or cancel disarms.
    bool editingArmed = false;
};
