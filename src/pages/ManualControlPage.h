#pragma once

#include <cstdint>

#include "common/Ws2812Color.h"
#include "shell/LedPage.h"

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
class ManualControlPage : public LedPage {
    Q_OBJECT
public:
    explicit ManualControlPage(PageHost& host);

    void SetLedCount(std::uint32_t count) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void ShowStoredSettings();
    void onManualControlApplyImmediatelyClicked();
    void onWriteClicked();
    void writeTick();
    void onClearAllClicked();
    void onClearLedClicked();
    void onGridDoubleClicked();
    void onCurrentCellClicked();
    void onCurrentCellLeaving(int oldRow, int oldColumn);

private:
    // The colours the user set, one per LED; they are stored with the settings.
    Ws2812Frame& Colours() const;
    bool HandleGridMoveKey(QKeyEvent* event);
    bool HandleGridEnterKey(QKeyEvent* event);
    bool GridKey(QKeyEvent* event);
    bool EditorKey(QKeyEvent* event);
    void PaintGridCell(QPainter* painter, const QStyleOptionViewItem& option,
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
    QWidget* bottomPanel;
    QPushButton* writeButton;
    QCheckBox* manualControlApplyImmediatelyCheckBox;
    QCheckBox* writePeriodicallyCheckBox;
    QPushButton* clearAllButton;
    QPushButton* clearLedButton;
    QTimer* writeTimer;

    // Only while armed may the in-place editor open; every commit or cancel disarms.
    bool editingArmed = false;
};
