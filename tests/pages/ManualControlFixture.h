#pragma once

#include <string>

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "PageFixture.h"
#include "modes/ManualColors.h"
#include "pages/ManualControlPage.h"

// The manual-control page on a five-LED strip with distinct stored colours, writing
// immediately after every accepted edit (the settings default).
class ManualControlFixture : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        appSettings.ws2812.ledCount = 5;
        appSettings.ws2812.manualControl = {
            {10, 11, 12}, {20, 21, 22}, {30, 31, 32}, {40, 41, 42}, {50, 51, 52}};
        appSettings.ws2812.manualControlApplyImmediately = true;
        page_ = MakePage<ManualControlPage>();
        grid_ = Child<QTableWidget>(page_, "grid");
        page_->SetLedCount(5);
    }

public:
    const Ws2812Frame& Colours() const { return appSettings.ws2812.manualControl; }

    // The open in-place editor, or nullptr.
    QLineEdit* Editor() const {
        for (QLineEdit* editor : grid_->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) return editor;
        }
        return nullptr;
    }

    // Keys go where the keyboard focus would be: the editor while it is open, else the table.
    QWidget* KeyTarget() const {
        QLineEdit* editor = Editor();
        return editor != nullptr ? static_cast<QWidget*>(editor) : grid_;
    }
    void Key(Qt::Key key) { QTest::keyClick(KeyTarget(), key); }
    void Type(const char* text) { QTest::keyClicks(KeyTarget(), text); }

    QPoint CellCentre(int row, int column) const {
        return grid_->visualRect(grid_->model()->index(row, column)).center();
    }
    void Click(int row, int column) {
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, CellCentre(row, column));
    }
    // Press, release, double-click, release: what the mouse really delivers.
    void DoubleClick(int row, int column) {
        const QPoint at = CellCentre(row, column);
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, at);
    }

    std::string CellText(int row, int column) const {
        return grid_->item(row, column)->text().toStdString();
    }
    void SetCurrent(int row, int column) { grid_->setCurrentCell(row, column); }
    bool IsCurrent(int row, int column) const {
        return grid_->currentRow() == row && grid_->currentColumn() == column;
    }

    // Opens the editor on a cell the way a user does: arm with a double-click, then Enter.
    void StartEditing(int row, int column) {
        DoubleClick(row, column);
        Key(Qt::Key_Return);
        ASSERT_NE(nullptr, Editor());
    }

    ManualControlPage* page_ = nullptr;
    QTableWidget* grid_ = nullptr;
};
