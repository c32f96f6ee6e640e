/*
 * The manual-control page: one table row per LED whose red, green and blue cells edit
 * appSettings.ws2812.manualControl, plus a colour sample per row and buttons to write, clear all
 * or clear one row. The table opens no editor by itself: a double-click or Enter arms editing,
 * then a click on the current cell, typing or Enter opens the delegate's editor. Enter, moving to
 * another row or cell, or a clear takes the text over, while Escape drops it. Each accepted value
 * is stored, marks the settings changed and, with "write immediately" on, goes to the strip; a
 * one-second timer also writes while "Write periodically" is checked.
 */
#include "pages/ManualControl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "modes/ManualColors.h"
#include "pages/ColorGrid.h"
#include "pages/ColorGridDelegate.h"
#include "settings/Settings.h"
#include "shell/BtnController.h"
#include "shell/NamedWidget.h"
#include "shell/PageHost.h"
#include "shell/WriteStatus.h"

namespace {

constexpr int kRowHeight = 20;

// The page edits the settings' frame in place, so the cells, the sample column and every write
// read the same list.
Ws2812Frame& Colours() {
    return appSettings.ws2812.manualControl;
}

bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The keys the editor hands back to the table so that a move between cells works while editing;
// Up, Down and the page keys also commit in gridKeyDown.
bool IsGridNavigationKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
    }
}

// A key that types into a cell: a printable character or Backspace, without a shortcut modifier.
bool IsTypingKey(const QKeyEvent* event) {
    // Shift is allowed, so capital letters and shifted symbols count as typing.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    if (event->key() == Qt::Key_Backspace) return true;
    const QString text = event->text();
    // Keys with no text, such as arrows or function keys, are not typing.
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

TfrmWS2812ManualControl::TfrmWS2812ManualControl(PageHost& host)
    : FormWS2812(host, "Manual control") {
    grid = new ColorGrid(this);
    grid->setObjectName("grid");
    grid->setColumnCount(kManualColumnCount);
    // Rows are added later by SetLedCount.
    grid->setRowCount(0);
    grid->setHorizontalHeaderLabels({"LED id", "Red", "Green", "Blue", "Result color sample"});
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setColumnWidth(kColumnLedId, 40);
    for (int column = kColumnRed; column <= kColumnBlue; ++column) grid->setColumnWidth(column, 64);
    grid->setColumnWidth(kColumnSample, 120);
    // Editing is opened by the page alone, and only once armed.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    gridDelegate = new ColorGridDelegate(grid);
    gridDelegate->SetEditorKeyHandler([this](QKeyEvent* event) { return EditorKey(event); });
    gridDelegate->SetCellPainter(
        [this](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
            gridDrawCell(painter, option, index);
        });
    grid->setItemDelegate(gridDelegate);
    // The table's own key presses reach eventFilter, and so GridKey, before the table handles
    // them; that is how Enter and typed characters are kept from the table's defaults.
    grid->installEventFilter(this);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName("pnlBottom");
    btnWrite = MakeNamed<QPushButton>("btnWrite", pnlBottom, "Write");
    chbManualControlApplyImmediately =
        new QCheckBox("Write immediately after value is changed", pnlBottom);
    chbManualControlApplyImmediately->setObjectName("chbManualControlApplyImmediately");
    chbWritePeriodically = new QCheckBox("Write periodically", pnlBottom);
    chbWritePeriodically->setObjectName("chbWritePeriodically");
    chbWritePeriodically->setChecked(false);
    btnClearAll = MakeNamed<QPushButton>("btnClearAll", pnlBottom, "Clear all");
    btnClearLed = MakeNamed<QPushButton>("btnClearLed", pnlBottom, "Clear row");

    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->addWidget(btnWrite);
    bottom->addWidget(chbManualControlApplyImmediately);
    bottom->addWidget(chbWritePeriodically);
    bottom->addStretch();
    bottom->addWidget(btnClearAll);
    bottom->addWidget(btnClearLed);
    auto* page = new QVBoxLayout(this);
    page->addWidget(grid, 1);
    page->addWidget(pnlBottom);

    connect(grid, &ColorGrid::gridDoubleClicked, this, &TfrmWS2812ManualControl::gridDblClick);
    connect(grid, &ColorGrid::currentCellClicked, this,
            &TfrmWS2812ManualControl::gridClickOnCurrent);
    connect(grid, &ColorGrid::currentCellLeaving, this, &TfrmWS2812ManualControl::gridSelectCell);
    // clicked() also comes from the keyboard (Space), so one handler covers both ways.
    connect(chbManualControlApplyImmediately, &QCheckBox::clicked, this,
            &TfrmWS2812ManualControl::chbManualControlApplyImmediatelyClick);
    connect(btnWrite, &QPushButton::clicked, this, &TfrmWS2812ManualControl::btnWriteClick);
    connect(btnClearAll, &QPushButton::clicked, this, &TfrmWS2812ManualControl::btnClearAllClick);
    connect(btnClearLed, &QPushButton::clicked, this, &TfrmWS2812ManualControl::btnClearLedClick);

    tmrWrite = new QTimer(this);
    tmrWrite->setObjectName("tmrWrite");
    connect(tmrWrite, &QTimer::timeout, this, &TfrmWS2812ManualControl::tmrWriteTimer);
    // Runs all the time; tmrWriteTimer writes only while periodic writing is checked.
    tmrWrite->start(1000);

    // setChecked does not emit clicked, so showing the stored setting does not mark the settings
    // changed.
    FormCreate();
}

void TfrmWS2812ManualControl::FormCreate() {
    // The main window has loaded the settings before it creates the pages.
    chbManualControlApplyImmediately->setChecked(appSettings.ws2812.manualControlApplyImmediately);
}

void TfrmWS2812ManualControl::SetLedCount(std::uint32_t count) {
    // Repeating the same count does nothing, so an open edit survives it.
    if (count == ledCount) return;
    // The row being edited may be about to disappear; the stored value wins.
    if (EditorOpen()) CommitCurrentCell(false);

    ledCount = count;
    // Resized before the rows are filled, so FillRow finds a stored colour for every row.
    ResizeColorList(Colours(), count);
    grid->setRowCount(static_cast<int>(count));
    // setRowCount has already dropped rows past the new count; existing items are kept and every
    // row's texts are rewritten from the stored colours.
    for (int row = 0; row < grid->rowCount(); ++row) FillRow(row);
    if (!grid->currentIndex().isValid() && grid->rowCount() > 0) {
        // The first Red cell, since the LED id column can never be current.
        grid->setCurrentCell(0, kColumnRed);
    }
    grid->viewport()->update();
}

void TfrmWS2812ManualControl::FillRow(int row) {
    for (int column = 0; column < kManualColumnCount; ++column) {
        if (grid->item(row, column) != nullptr) continue;
        auto* item = new QTableWidgetItem;
        if (column == kColumnLedId) {
            item->setFlags(Qt::NoItemFlags);  // a label, like a fixed column: never current
        } else if (IsChannelColumn(column)) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        grid->setItem(row, column, item);
    }
    grid->item(row, kColumnLedId)->setText(QString::number(row));
    // A row with no stored colour keeps its id while its channel cells stay as they were.
    if (static_cast<std::size_t>(row) >= Colours().size()) return;
    const Ws2812Color& colour = Colours()[static_cast<std::size_t>(row)];
    for (int column = kColumnRed; column <= kColumnBlue; ++column) {
        grid->item(row, column)->setText(QString::number(ChannelValue(colour, column)));
    }
}

void TfrmWS2812ManualControl::chbManualControlApplyImmediatelyClick() {
    appSettings.ws2812.manualControlApplyImmediately =
        chbManualControlApplyImmediately->isChecked();
    host.SettingsChanged();
}

void TfrmWS2812ManualControl::btnWriteClick() {
    WriteFrame();
}

void TfrmWS2812ManualControl::tmrWriteTimer() {
    if (chbWritePeriodically->isChecked()) WriteFrame();
}

void TfrmWS2812ManualControl::WriteFrame() {
    // Held until the function returns, the early return for a closed port included.
    BtnController busy(btnWrite);
    if (!CheckPortOpenForWrite(host)) return;
    WriteFrameAndReport(host, Colours());
}

bool TfrmWS2812ManualControl::EditorOpen() const {
    return gridDelegate->Editor() != nullptr;
}

void TfrmWS2812ManualControl::OpenEditor(const QKeyEvent* firstKey) {
    const QModelIndex index = grid->currentIndex();
    // Only channel cells of a stored LED get an editor; the id and sample columns are ignored.
    if (!index.isValid() || !IsChannelColumn(index.column())) return;
    if (static_cast<std::size_t>(index.row()) >= Colours().size()) return;
    // An editor already open is reused rather than opened a second time.
    if (!EditorOpen()) grid->edit(index);
    QLineEdit* editor = gridDelegate->Editor();
    // If edit() brought no editor up, nothing more happens.
    if (editor == nullptr) return;
    editor->setFocus();
    // With all text selected, a forwarded key replaces it: typing "7" over "255" leaves "7".
    editor->selectAll();
    if (firstKey != nullptr) {
        // The key that opened the editor replaces the cell's text, as typing over a cell does.
        QKeyEvent copy(firstKey->type(), firstKey->key(), firstKey->modifiers(), firstKey->text());
        QCoreApplication::sendEvent(editor, &copy);
    }
}

// Whatever the cell, editing is disarmed and the editor closed at the end, so a call with an
// invalid current index (row -1) still ends an open edit.
void TfrmWS2812ManualControl::CommitCell(int row, int column, bool accept) {
    Ws2812Frame& colours = Colours();
    QTableWidgetItem* item = grid->item(row, column);
    const bool hasLed = row >= 0 && static_cast<std::size_t>(row) < colours.size();
    if (IsChannelColumn(column) && item != nullptr && hasLed) {
        const auto led = static_cast<std::size_t>(row);
        if (accept) {
            // Text the parser refuses stores nothing; the setText below then puts the stored value
            // back in the cell.
            if (const auto value = ParseChannelText(item->text().toStdString())) {
                SetChannelValue(colours[led], column, *value);
                grid->viewport()->update();
                host.SettingsChanged();
                // An accepted value is written even when it equals the stored one.
                if (appSettings.ws2812.manualControlApplyImmediately) WriteFrame();
            }
        }
        // Rejected and cancelled edits show the stored value again; accepted ones in decimal.
        item->setText(QString::number(ChannelValue(colours[led], column)));
    }
    // Every commit or cancel disarms, so the next edit again needs a double-click or Enter.
    editingArmed = false;
    gridDelegate->CloseEditor();
}

void TfrmWS2812ManualControl::CommitCurrentCell(bool accept) {
    const QModelIndex current = grid->currentIndex();
    CommitCell(current.row(), current.column(), accept);
}

void TfrmWS2812ManualControl::ClearRows(int firstRow, int rowCount) {
    Ws2812Frame& colours = Colours();
    bool cleared = false;
    // Rows outside the list are skipped; a count of 0 runs no iteration.
    for (int row = firstRow; row < firstRow + rowCount; ++row) {
        if (row < 0 || static_cast<std::size_t>(row) >= colours.size()) continue;
        // The cleared colour is shown as "0" in each of its channel cells.
        colours[static_cast<std::size_t>(row)] = Ws2812Color{};
        for (int column = kColumnRed; column <= kColumnBlue; ++column) {
            if (QTableWidgetItem* item = grid->item(row, column)) item->setText("0");
        }
        cleared = true;
    }
    grid->viewport()->update();

    // Taking over the current cell (now "0") also ends an open edit. It writes only when the
    // current cell is a channel cell; the strip must follow the cleared LEDs in any case.
    const bool commitWrites = grid->currentIndex().isValid() &&
                              IsChannelColumn(grid->currentIndex().column()) &&
                              static_cast<std::size_t>(grid->currentIndex().row()) < colours.size();
    // Example: with the LED id column current this commits nothing, so the write below sends the
    // cleared LEDs; with a Red cell current, the commit's own write covers it and no second write
    // follows.
    CommitCurrentCell(true);
    if (cleared && !commitWrites && appSettings.ws2812.manualControlApplyImmediately) {
        WriteFrame();
    }
    // Only when a row was actually cleared; an empty table or no current row leaves the settings
    // alone.
    if (cleared) host.SettingsChanged();
}

void TfrmWS2812ManualControl::btnClearAllClick() {
    ClearRows(0, grid->rowCount());
}

void TfrmWS2812ManualControl::btnClearLedClick() {
    // With no current cell the row is -1 and the count 0, so nothing is cleared, but ClearRows
    // still ends an open edit.
    const int row = grid->currentIndex().isValid() ? grid->currentRow() : -1;
    ClearRows(row, row >= 0 ? 1 : 0);
}

void TfrmWS2812ManualControl::gridDblClick() {
    // A double-click only arms; the next click on the current cell, typing or Enter opens the
    // editor.
    editingArmed = true;
}

void TfrmWS2812ManualControl::gridClickOnCurrent() {
    // Unarmed, a click on the current cell does nothing.
    if (editingArmed) OpenEditor(nullptr);
}

void TfrmWS2812ManualControl::gridSelectCell(int oldRow, int oldColumn) {
    // The signal comes before the table moves, so the editor's text is still in the old cell and
    // is taken over there.
    if (EditorOpen() && editingArmed) CommitCell(oldRow, oldColumn, true);
}

bool TfrmWS2812ManualControl::gridKeyDown(QKeyEvent* event) {
    // Read before the table moves, so it is the row being left.
    const int row = grid->currentRow();
    switch (event->key()) {
        case Qt::Key_Escape:
            CommitCurrentCell(false);
            return true;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            // On the last row the table cannot move down, so the edit stays open: with 10 LEDs,
            // Down on row 9 keeps the editor.
            if (row < grid->rowCount() - 1 && EditorOpen() && editingArmed) {
                CommitCurrentCell(true);
            }
            // Returning false lets the table move; the edit was already taken over above.
            return false;  // the table moves on its own
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            if (row > 0 && EditorOpen() && editingArmed) CommitCurrentCell(true);
            return false;
        default:
            return false;
    }
}

bool TfrmWS2812ManualControl::gridKeyPress(QKeyEvent* event) {
    // Enter takes an open edit over; otherwise it arms editing and opens the editor in one step.
    if (!IsEnterKey(event->key())) return false;
    if (EditorOpen()) {
        CommitCurrentCell(true);
    } else {
        editingArmed = true;
        OpenEditor(nullptr);
    }
    return true;
}

bool TfrmWS2812ManualControl::GridKey(QKeyEvent* event) {
    // Escape, the navigation commits and Enter come before any typing check.
    if (gridKeyDown(event) || gridKeyPress(event)) return true;
    if (!IsTypingKey(event)) return false;
    // Typing opens the editor only while armed; otherwise it does nothing at all (the table
    // would jump to a cell that starts with the typed text).
    if (EditorOpen()) {
        gridDelegate->Editor()->setFocus();
        // The editor is open but the table has the focus: the key is forwarded and focus given
        // back to the editor.
        QCoreApplication::sendEvent(gridDelegate->Editor(), event);
    } else if (editingArmed) {
        OpenEditor(event);
    }
    // Typing keys are used up even when nothing opens, so the table's own typing search never
    // runs.
    return true;
}

bool TfrmWS2812ManualControl::EditorKey(QKeyEvent* event) {
    if (gridKeyDown(event) || gridKeyPress(event)) return true;
    // Escape, the commits on Up and Down, and Enter work the same from the editor; other keys stay
    // in the editor.
    if (!IsGridNavigationKey(event->key())) return false;
    // Moving between cells is the table's job even while its editor has the keyboard.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    // Returning true keeps the editor from acting on the original key as well.
    QCoreApplication::sendEvent(grid, &copy);
    return true;
}

bool TfrmWS2812ManualControl::eventFilter(QObject* watched, QEvent* event) {
    // Other events and other watched objects go on to the base filter.
    if (watched == grid && event->type() == QEvent::KeyPress) {
        return GridKey(static_cast<QKeyEvent*>(event));
    }
    return FormWS2812::eventFilter(watched, event);
}

void TfrmWS2812ManualControl::gridDrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    // Only the sample column is painted over; the other cells keep their default drawing.
    if (index.column() != kColumnSample) return;
    const Ws2812Frame& colours = Colours();
    // The list can briefly be shorter than the table while the settings dialog resizes it.
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= colours.size()) return;
    const Ws2812Color& colour = colours[static_cast<std::size_t>(index.row())];
    // The stored colour at full value, with no brightness cap.
    painter->fillRect(option.rect, QColor(colour.r, colour.g, colour.b));
}
