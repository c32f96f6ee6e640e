/*
 * Checks the manual-control page's layout, its resizing with the LED count, and the ways it writes
 * the stored colour list: the Write button, the periodic timer and the two clear buttons. The
 * fixture's page holds five distinct colours in appSettings and shows one grid row per LED. Tests
 * compare grid text and stored colours, and compare frames read back from the opened port.
 * Parameterized suites cover the write and clear paths, and a screen grab confirms that the sample
 * column paints each stored colour.
 */
#include <ostream>
#include <vector>

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include "ManualControlFixture.h"

namespace {

using ManualControlTest = ManualControlFixture;

// Checks the column headers and widths, the row height, the five button captions and the write
// timer, which runs at 1000 ms even while periodic writing is off.
TEST_F(ManualControlTest, DocksAsItsTabWithItsControls) {
    EXPECT_EQ("Manual control", Pages().tabText(Pages().indexOf(page_)).toStdString());

    const char* headers[] = {"LED id", "Red", "Green", "Blue", "Result color sample"};
    const int widths[] = {40, 64, 64, 64, 120};
    ASSERT_EQ(5, grid_->columnCount());
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(headers[column], grid_->horizontalHeaderItem(column)->text().toStdString());
        EXPECT_EQ(widths[column], grid_->columnWidth(column));
    }
    EXPECT_EQ(20, grid_->rowHeight(0));

    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption captions[] = {
        {"btnWrite", "Write"},
        {"chbManualControlApplyImmediately", "Write immediately after value is changed"},
        {"chbWritePeriodically", "Write periodically"},
        {"btnClearAll", "Clear all"},
        {"btnClearLed", "Clear row"}};
    for (const Caption& c : captions) {
        EXPECT_EQ(c.text, Child<QAbstractButton>(page_, c.name)->text().toStdString()) << c.name;
    }
    EXPECT_FALSE(Child<QCheckBox>(page_, "chbWritePeriodically")->isChecked());

    auto* timer = Child<QTimer>(page_, "tmrWrite");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(1000, timer->interval());
}

// A page built without SetLedCount has no rows but still has all five columns.
TEST_F(ManualControlTest, GridIsEmptyUntilTheFirstLedCount) {
    auto* fresh = MakePage<ManualControlPage>();
    auto* grid = Child<QTableWidget>(fresh, "grid");
    EXPECT_EQ(0u, fresh->ledCount);
    EXPECT_EQ(0, grid->rowCount());
    EXPECT_EQ(5, grid->columnCount());
}

// The box starts from the stored flag. A mouse click and the Space key each toggle the setting.
TEST_F(ManualControlTest, ApplyImmediatelyBoxStartsFromTheSettingsAndStoresIntoThem) {
    for (bool stored : {false, true}) {
        appSettings.ws2812.manualControlApplyImmediately = stored;
        auto* page = MakePage<ManualControlPage>();
        auto* box = Child<QCheckBox>(page, "chbManualControlApplyImmediately");
        EXPECT_EQ(stored, box->isChecked());

        box->click();
        EXPECT_EQ(!stored, appSettings.ws2812.manualControlApplyImmediately);
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(stored, appSettings.ws2812.manualControlApplyImmediately);
    }
}

// Each step runs on the result of the one before. Growing pads with black and shrinking drops the
// tail, so growing from 2 back to 4 does not bring back rows 2 and 3. A count of 0 empties both
// the colours and the grid.
TEST_F(ManualControlTest, LedCountResizesTheStoredColoursAndTheGrid) {
    struct Step {
        std::uint32_t count;
        std::vector<Ws2812Color> colours;
    };
    const Ws2812Color black{};
    const Step steps[] = {
        {7, {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}, {40, 41, 42}, {50, 51, 52}, black, black}},
        {2, {{10, 11, 12}, {20, 21, 22}}},
        // Colours dropped at the end come back black.
        {4, {{10, 11, 12}, {20, 21, 22}, black, black}},
        {0, {}},
        {1, {black}},
    };
    for (const Step& step : steps) {
        page_->SetLedCount(step.count);
        EXPECT_EQ(step.count, page_->ledCount);
        EXPECT_EQ(step.colours, Colours()) << "count " << step.count;
        ASSERT_EQ(static_cast<int>(step.count), grid_->rowCount());
        // The id column numbers rows from 0.
        for (int row = 0; row < grid_->rowCount(); ++row) {
            const Ws2812Color& c = step.colours[static_cast<std::size_t>(row)];
            EXPECT_EQ(std::to_string(row), CellText(row, kColumnLedId));
            EXPECT_EQ(std::to_string(c.r), CellText(row, kColumnRed));
            EXPECT_EQ(std::to_string(c.g), CellText(row, kColumnGreen));
            EXPECT_EQ(std::to_string(c.b), CellText(row, kColumnBlue));
        }
    }
}

// SetLedCount with the current count must not rebuild the items. The same item pointer survives,
// and the open editor keeps its unsaved "99".
TEST_F(ManualControlTest, SameLedCountLeavesTheGridAlone) {
    const QTableWidgetItem* before = grid_->item(3, kColumnBlue);
    StartEditing(2, kColumnGreen);
    Type("99");

    page_->SetLedCount(5);

    EXPECT_EQ(before, grid_->item(3, kColumnBlue));
    ASSERT_NE(nullptr, Editor());
    EXPECT_EQ("99", Editor()->text().toStdString());
    EXPECT_TRUE(IsCurrent(2, kColumnGreen));
}

// Neither a click on the id column nor Left from red makes the id column current.
TEST_F(ManualControlTest, LedIdColumnCannotBecomeCurrent) {
    SetCurrent(1, kColumnRed);
    Click(3, kColumnLedId);
    EXPECT_TRUE(IsCurrent(1, kColumnRed));
    Key(Qt::Key_Left);
    EXPECT_TRUE(IsCurrent(1, kColumnRed));
}

// One way of triggering a write of the stored list, and whether it should send a frame.
struct WriteCase {
    const char* name;
    bool periodically;
    bool byButton;  // else a timer tick
    bool writes;
};

// Names the case in test output.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class ManualControlWriteTest : public ManualControlFixture,
                               public ::testing::WithParamInterface<WriteCase> {};

// The button writes regardless of the periodic box. A timer tick writes only when periodic writing
// is checked.
TEST_P(ManualControlWriteTest, SendsTheWholeStoredList) {
    OpenPort();
    Child<QCheckBox>(page_, "chbWritePeriodically")->setChecked(GetParam().periodically);
    if (GetParam().byButton) {
        Child<QPushButton>(page_, "btnWrite")->click();
    } else {
        Tick(page_);
    }
    if (GetParam().writes) {
        EXPECT_EQ(Colours(), ReadFrame(5));
        EXPECT_EQ("", Status());
    }
    // At most one frame reached the line.
    EXPECT_TRUE(LineQuiet());
}

INSTANTIATE_TEST_SUITE_P(Paths, ManualControlWriteTest,
                         ::testing::Values(WriteCase{"Button", false, true, true},
                                           WriteCase{"TickWhenPeriodic", true, false, true},
                                           WriteCase{"TickNotPeriodic", false, false, false}),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             return info.param.name;
                         });

// No tick is forced here, so the frame WaitForFrame sees must come from the running 1000 ms timer.
TEST_F(ManualControlTest, PeriodicWritingRunsOnTheRealTimer) {
    OpenPort();
    Child<QCheckBox>(page_, "chbWritePeriodically")->setChecked(true);
    EXPECT_EQ(Colours(), WaitForFrame(5));
}

// A clear button pressed with row 2 current in a given column, whether writing is immediate, and
// which rows should turn black.
struct ClearCase {
    const char* name;
    const char* button;
    int currentColumn;
    bool applyImmediately;
    std::vector<int> clearedRows;
};

// Names the case in test output.
void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.name;
}

class ManualControlClearTest : public ManualControlFixture,
                               public ::testing::WithParamInterface<ClearCase> {};

// The expected list is the stored list with the cleared rows set to black. Grid text and stored
// colours must both match, and the current cell must not move.
TEST_P(ManualControlClearTest, ClearsToBlackAndWritesWhenAskedTo) {
    OpenPort();
    appSettings.ws2812.manualControlApplyImmediately = GetParam().applyImmediately;
    SetCurrent(2, GetParam().currentColumn);
    Ws2812Frame expected = Colours();
    for (int row : GetParam().clearedRows) expected[static_cast<std::size_t>(row)] = {};

    Child<QPushButton>(page_, GetParam().button)->click();

    EXPECT_EQ(expected, Colours());
    for (int row = 0; row < 5; ++row) {
        const Ws2812Color& c = expected[static_cast<std::size_t>(row)];
        EXPECT_EQ(std::to_string(c.r), CellText(row, kColumnRed));
        EXPECT_EQ(std::to_string(c.g), CellText(row, kColumnGreen));
        EXPECT_EQ(std::to_string(c.b), CellText(row, kColumnBlue));
    }
    if (GetParam().applyImmediately) {
        EXPECT_EQ(expected, ReadFrame(5));
    }
    EXPECT_TRUE(LineQuiet()) << "one write at most";
    EXPECT_TRUE(IsCurrent(2, GetParam().currentColumn));
}

// Clearing also works when the sample column is current, though that column never opens an editor.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ManualControlClearTest,
    ::testing::Values(
        ClearCase{"AllFromChannel", "btnClearAll", kColumnGreen, true, {0, 1, 2, 3, 4}},
        ClearCase{"AllFromSample", "btnClearAll", kColumnSample, true, {0, 1, 2, 3, 4}},
        ClearCase{"AllNotImmediate", "btnClearAll", kColumnRed, false, {0, 1, 2, 3, 4}},
        ClearCase{"RowFromChannel", "btnClearLed", kColumnBlue, true, {2}},
        ClearCase{"RowFromSample", "btnClearLed", kColumnSample, true, {2}},
        ClearCase{"RowNotImmediate", "btnClearLed", kColumnGreen, false, {2}}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

// Clear all during an open edit on row 1 red discards the typed 77. All five LEDs turn black, the
// editor closes, and one all-black frame is written.
TEST_F(ManualControlTest, ClearAllTakesOverAndEndsAnOpenEdit) {
    OpenPort();
    StartEditing(1, kColumnRed);
    Type("77");
    Child<QPushButton>(page_, "btnClearAll")->click();

    EXPECT_EQ(Ws2812Frame(5), Colours());
    EXPECT_EQ(nullptr, Editor());
    EXPECT_EQ("0", CellText(1, kColumnRed));
    EXPECT_EQ(Ws2812Frame(5), ReadFrame(5));
    EXPECT_TRUE(LineQuiet());
}

// Reads the pixel at the centre of the cell in the grabbed viewport. The point is scaled by the
// image's device pixel ratio because the grab is in device pixels while visualRect is in logical
// ones.
QColor SampleColour(QTableWidget* grid, int row) {
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row, kColumnSample));
    return shot.pixelColor(cell.center() * shot.devicePixelRatio());
}

// Each sample cell paints its stored RGB. Typing 200 into row 3 red leaves that row's sample at
// 40,41,42 until Enter stores the value.
TEST_F(ManualControlTest, SampleColumnShowsTheStoredColours) {
    SetCurrent(0, kColumnRed);
    for (int row = 0; row < 5; ++row) {
        const Ws2812Color& c = Colours()[static_cast<std::size_t>(row)];
        EXPECT_EQ(QColor(c.r, c.g, c.b), SampleColour(grid_, row)) << "row " << row;
    }

    StartEditing(3, kColumnRed);
    Type("200");
    EXPECT_EQ(QColor(40, 41, 42), SampleColour(grid_, 3)) << "an open edit is not stored yet";
    Key(Qt::Key_Return);
    EXPECT_EQ(QColor(200, 41, 42), SampleColour(grid_, 3));
}

}  // namespace
