/*
 * Shows one editable table row per LED, holding the red, green and blue values that are kept in
 * settings.ws2812.manualControl, and sends that list to the strip as a frame. The stored list is
 * what counts: FillRow copies it into cells, CommitCell parses typed text back into it, and the
 * sample column is painted straight from it. The in-place editor opens only while editingArmed is
 * set; a double-click or Enter sets it, and every commit or cancel clears it. Key presses reach
 * the page through its event filter on the table and through the delegate's editor key handler.
 * Writes come from the Write button, from commits or clears when writing immediately is on, and
 * from a one-second timer while "Write periodically" is checked.
 */
#include "pages/ManualControlPage.h"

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
#include "shell/DisabledButtonGuard.h"
#include "shell/NamedWidget.h"
#include "shell/PageHost.h"
#include "shell/WriteStatus.h"

namespace {

constexpr int kRowHeight = 20;

bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Left, Right, Home and End are not in this list, so EditorKey does not forward them to the table
// while the editor has the keyboard.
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
    // Ctrl, Alt or Meta combinations count as shortcuts, so they never open or feed the editor;
    // Shift is allowed, so upper-case letters and symbols still count as typing.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    if (event->key() == Qt::Key_Backspace) return true;
    const QString text = event->text();
    // text() is empty for keys such as arrows and holds a non-printable character for Tab or
    // Escape, so those keys are not typing keys.
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

ManualControlPage::ManualControlPage(PageHost& host) : LedPage(host, "Manual control") {
    grid = new ColorGrid(this);
    grid->setObjectName("grid");
    grid->setColumnCount(kManualColumnCount);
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
    // The editor's key presses go to EditorKey first, so Enter, Escape and up/down moves behave
    // the same whether the editor or the table has the keyboard.
    gridDelegate->SetEditorKeyHandler([this](QKeyEvent* event) { return EditorKey(event); });
    gridDelegate->SetCellPainter(
        [this](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
            PaintGridCell(painter, option, index);
        });
    grid->setItemDelegate(gridDelegate);
    // With the page as the table's event filter, each key press on the table reaches GridKey
    // before the table handles it.
    grid->installEventFilter(this);

    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName("pnlBottom");
    writeButton = MakeNamed<QPushButton>("btnWrite", bottomPanel, "Write");
    manualControlApplyImmediatelyCheckBox =
        new QCheckBox("Write immediately after value is changed", bottomPanel);
    manualControlApplyImmediatelyCheckBox->setObjectName("chbManualControlApplyImmediately");
    writePeriodicallyCheckBox = new QCheckBox("Write periodically", bottomPanel);
    writePeriodicallyCheckBox->setObjectName("chbWritePeriodically");
    writePeriodicallyCheckBox->setChecked(false);
    clearAllButton = MakeNamed<QPushButton>("btnClearAll", bottomPanel, "Clear all");
    clearLedButton = MakeNamed<QPushButton>("btnClearLed", bottomPanel, "Clear row");

    auto* bottom = new QHBoxLayout(bottomPanel);
    bottom->addWidget(writeButton);
    bottom->addWidget(manualControlApplyImmediatelyCheckBox);
    bottom->addWidget(writePeriodicallyCheckBox);
    bottom->addStretch();
    bottom->addWidget(clearAllButton);
    bottom->addWidget(clearLedButton);
    auto* page = new QVBoxLayout(this);
    page->addWidget(grid, 1);
    page->addWidget(bottomPanel);

    connect(grid, &ColorGrid::gridDoubleClicked, this, &ManualControlPage::onGridDoubleClicked);
    connect(grid, &ColorGrid::currentCellClicked, this, &ManualControlPage::onCurrentCellClicked);
    connect(grid, &ColorGrid::currentCellLeaving, this, &ManualControlPage::onCurrentCellLeaving);
    // clicked() also comes from the keyboard (Space), so one handler covers both ways.
    connect(manualControlApplyImmediatelyCheckBox, &QCheckBox::clicked, this,
            &ManualControlPage::onManualControlApplyImmediatelyClicked);
    connect(writeButton, &QPushButton::clicked, this, &ManualControlPage::onWriteClicked);
    connect(clearAllButton, &QPushButton::clicked, this, &ManualControlPage::onClearAllClicked);
    connect(clearLedButton, &QPushButton::clicked, this, &ManualControlPage::onClearLedClicked);

    writeTimer = new QTimer(this);
    writeTimer->setObjectName("tmrWrite");
    connect(writeTimer, &QTimer::timeout, this, &ManualControlPage::writeTick);
    // The timer runs from construction on; writeTick checks the box on each tick, so ticking or
    // clearing it needs no restart of the timer.
    writeTimer->start(1000);

    ShowStoredSettings();
}

void ManualControlPage::ShowStoredSettings() {
    // The main window has loaded the settings before it creates the pages.
    manualControlApplyImmediatelyCheckBox->setChecked(
        settings.ws2812.manualControlApplyImmediately);
}

// The reference points into the settings object, so any change made through it is what gets saved,
// even though this method is const.
Ws2812Frame& ManualControlPage::Colours() const {
    return settings.ws2812.manualControl;
}

void ManualControlPage::SetLedCount(std::uint32_t count) {
    // An unchanged count returns here, so repeated notifications neither end an open edit nor
    // refill the rows.
    if (count == ledCount) return;
    // The row being edited may be about to disappear; the stored value wins.
    if (EditorOpen()) CommitCurrentCell(false);

    ledCount = count;
    // The stored list is brought to the new count before the table is, so FillRow and the painter
    // index it with the new rows.
    ResizeColorList(Colours(), count);
    grid->setRowCount(static_cast<int>(count));
    // FillRow creates only the items a row lacks, so existing rows keep their items while every
    // row's text is refreshed from the stored colours.
    for (int row = 0; row < grid->rowCount(); ++row) FillRow(row);
    // After growing from zero rows there is no current cell; the Red cell of row 0 becomes
    // current, so Enter or an armed key press can edit at once.
    if (!grid->currentIndex().isValid() && grid->rowCount() > 0) {
        grid->setCurrentCell(0, kColumnRed);
    }
    grid->viewport()->update();
}

// Missing items get flags by column: the LED id cell gets none, so it can never become current;
// channel cells are editable; the sample cell is selectable but not editable, because its colour
// is painted.
void ManualControlPage::FillRow(int row) {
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
    // A row past the end of the stored list keeps only its id, with no channel text.
    if (static_cast<std::size_t>(row) >= Colours().size()) return;
    const Ws2812Color& colour = Colours()[static_cast<std::size_t>(row)];
    for (int column = kColumnRed; column <= kColumnBlue; ++column) {
        grid->item(row, column)->setText(QString::number(ChannelValue(colour, column)));
    }
}

void ManualControlPage::onManualControlApplyImmediatelyClicked() {
    settings.ws2812.manualControlApplyImmediately =
        manualControlApplyImmediatelyCheckBox->isChecked();
    host.SettingsChanged();
}

void ManualControlPage::onWriteClicked() {
    WriteFrame();
}

void ManualControlPage::writeTick() {
    if (writePeriodicallyCheckBox->isChecked()) WriteFrame();
}

void ManualControlPage::WriteFrame() {
    // busy lives until the function returns, including the early return when the port is not open
    // for writing.
    DisabledButtonGuard busy(writeButton);
    if (!CheckPortOpenForWrite(host)) return;
    // The whole stored list is sent each time, not only the LEDs that changed.
    WriteFrameAndReport(host, Colours());
}

bool ManualControlPage::EditorOpen() const {
    return gridDelegate->Editor() != nullptr;
}

// Opens the editor only on a channel cell whose row has a stored colour, and reuses one that is
// already open. Selecting all text means the first key replaces the value: with "128" in the cell
// and "5" typed while armed, the editor opens with "128" selected and the copied key leaves "5".
void ManualControlPage::OpenEditor(const QKeyEvent* firstKey) {
    const QModelIndex index = grid->currentIndex();
    if (!index.isValid() || !IsChannelColumn(index.column())) return;
    if (static_cast<std::size_t>(index.row()) >= Colours().size()) return;
    if (!EditorOpen()) grid->edit(index);
    QLineEdit* editor = gridDelegate->Editor();
    if (editor == nullptr) return;
    editor->setFocus();
    editor->selectAll();
    if (firstKey != nullptr) {
        // The key that opened the editor replaces the cell's text, as typing over a cell does.
        QKeyEvent copy(firstKey->type(), firstKey->key(), firstKey->modifiers(), firstKey->text());
        QCoreApplication::sendEvent(editor, &copy);
    }
}

// For a channel cell with a stored colour, accepted text is parsed; if ParseChannelText gives a
// value, it is stored, the sample is repainted, the settings are reported changed, and only then
// is a frame written, so the strip gets the new value. Text it rejects leaves the stored colour
// alone. Any other cell only disarms and closes the editor.
void ManualControlPage::CommitCell(int row, int column, bool accept) {
    Ws2812Frame& colours = Colours();
    QTableWidgetItem* item = grid->item(row, column);
    const bool hasLed = row >= 0 && static_cast<std::size_t>(row) < colours.size();
    if (IsChannelColumn(column) && item != nullptr && hasLed) {
        const auto led = static_cast<std::size_t>(row);
        if (accept) {
            if (const auto value = ParseChannelText(item->text().toStdString())) {
                SetChannelValue(colours[led], column, *value);
                grid->viewport()->update();
                host.SettingsChanged();
                if (settings.ws2812.manualControlApplyImmediately) WriteFrame();
            }
        }
        // Rejected and cancelled edits show the stored value again; accepted ones in decimal.
        item->setText(QString::number(ChannelValue(colours[led], column)));
    }
    // Disarming happens on every path, so after any commit or cancel a fresh double-click or Enter
    // is needed before typing opens an editor again.
    editingArmed = false;
    gridDelegate->CloseEditor();
}

void ManualControlPage::CommitCurrentCell(bool accept) {
    // With no current cell the index is invalid and row() is -1, so CommitCell finds no LED and
    // only disarms and closes the editor.
    const QModelIndex current = grid->currentIndex();
    CommitCell(current.row(), current.column(), accept);
}

// Rows outside the stored list are skipped, so onClearLedClicked can pass -1 with a count of 0
// when there is no current row.
void ManualControlPage::ClearRows(int firstRow, int rowCount) {
    Ws2812Frame& colours = Colours();
    bool cleared = false;
    for (int row = firstRow; row < firstRow + rowCount; ++row) {
        if (row < 0 || static_cast<std::size_t>(row) >= colours.size()) continue;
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
    // The commit reads the item's text, which is now "0" on a cleared row, so an open edit there
    // ends with the cleared value, not the typed one.
    CommitCurrentCell(true);
    if (cleared && !commitWrites && settings.ws2812.manualControlApplyImmediately) {
        WriteFrame();
    }
    // The settings are reported changed once, after all rows, and only if at least one LED was
    // cleared.
    if (cleared) host.SettingsChanged();
}

void ManualControlPage::onClearAllClicked() {
    ClearRows(0, grid->rowCount());
}

void ManualControlPage::onClearLedClicked() {
    // With no current cell this clears no row, but ClearRows still commits, which closes any open
    // editor.
    const int row = grid->currentIndex().isValid() ? grid->currentRow() : -1;
    ClearRows(row, row >= 0 ? 1 : 0);
}

void ManualControlPage::onGridDoubleClicked() {
    // A double-click only arms editing; the editor opens on a later click of the current cell, on
    // Enter, or on a typed key.
    editingArmed = true;
}

void ManualControlPage::onCurrentCellClicked() {
    if (editingArmed) OpenEditor(nullptr);
}

void ManualControlPage::onCurrentCellLeaving(int oldRow, int oldColumn) {
    // The edit is taken over at the old coordinates passed in, not at the current index, so the
    // text lands in the cell being left.
    if (EditorOpen() && editingArmed) CommitCell(oldRow, oldColumn, true);
}

// Moves commit only when the table can really move: with 10 rows and row 9 current, Down commits
// nothing and the edit stays open. Returning false lets the key go on to the table.
bool ManualControlPage::HandleGridMoveKey(QKeyEvent* event) {
    const int row = grid->currentRow();
    switch (event->key()) {
        case Qt::Key_Escape:
            // Escape cancels even with no editor open; CommitCell then shows the stored value
            // again and disarms.
            CommitCurrentCell(false);
            return true;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            if (row < grid->rowCount() - 1 && EditorOpen() && editingArmed) {
                CommitCurrentCell(true);
            }
            return false;  // the table moves on its own
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            if (row > 0 && EditorOpen() && editingArmed) CommitCurrentCell(true);
            return false;
        default:
            return false;
    }
}

// Enter accepts an open edit; otherwise it arms and opens the editor at once, so keyboard editing
// needs no prior double-click.
bool ManualControlPage::HandleGridEnterKey(QKeyEvent* event) {
    if (!IsEnterKey(event->key())) return false;
    if (EditorOpen()) {
        CommitCurrentCell(true);
    } else {
        editingArmed = true;
        OpenEditor(nullptr);
    }
    return true;
}

bool ManualControlPage::GridKey(QKeyEvent* event) {
    if (HandleGridMoveKey(event) || HandleGridEnterKey(event)) return true;
    // Returning true for every typing key, even when nothing is opened, is what keeps the table
    // from jumping to a matching cell.
    if (!IsTypingKey(event)) return false;
    // Typing opens the editor only while armed; otherwise it does nothing at all (the table
    // would jump to a cell that starts with the typed text).
    if (EditorOpen()) {
        // If the table gets a key while the editor is open, focus goes back to the editor and the
        // key is passed on to it.
        gridDelegate->Editor()->setFocus();
        QCoreApplication::sendEvent(gridDelegate->Editor(), event);
    } else if (editingArmed) {
        OpenEditor(event);
    }
    return true;
}

bool ManualControlPage::EditorKey(QKeyEvent* event) {
    if (HandleGridMoveKey(event) || HandleGridEnterKey(event)) return true;
    // Up and Down have already been committed above when a row exists; Tab and Backtab are
    // forwarded without committing here.
    if (!IsGridNavigationKey(event->key())) return false;
    // Moving between cells is the table's job even while its editor has the keyboard.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    // The copy passes through this page's event filter again, where GridKey returns false for move
    // keys, so the table moves the current cell.
    QCoreApplication::sendEvent(grid, &copy);
    return true;
}

bool ManualControlPage::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the table itself are taken; other events go to the base class.
    if (watched == grid && event->type() == QEvent::KeyPress) {
        return GridKey(static_cast<QKeyEvent*>(event));
    }
    return LedPage::eventFilter(watched, event);
}

void ManualControlPage::PaintGridCell(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // Only the sample column is filled here, with the stored colour of its row.
    if (index.column() != kColumnSample) return;
    const Ws2812Frame& colours = Colours();
    // The list can briefly be shorter than the table while the settings dialog resizes it.
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= colours.size()) return;
    const Ws2812Color& colour = colours[static_cast<std::size_t>(index.row())];
    painter->fillRect(option.rect, QColor(colour.r, colour.g, colour.b));
}
