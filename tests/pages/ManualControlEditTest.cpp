/*
 * Drives in-place editing of the manual-control grid with simulated keys and mouse clicks on the
 * fixture's five-LED strip. Editing is armed by a double-click or Enter. Once armed, the editor
 * opens on Enter, a typed character, Backspace or a click on the current cell, and committing or
 * Escape disarms it again. Parameterized suites cover which texts Enter accepts into a channel and
 * which moves away from a cell commit the edit first. Writes are checked by reading the frame from
 * the opened port and then expecting the line to be quiet, so each accepted edit sends at most one
 * frame.
 */
#include <optional>
#include <ostream>
#include <string>

#include <QCheckBox>

#include "ManualControlFixture.h"

namespace {

using ManualControlEditTest = ManualControlFixture;

// Without a prior double-click, typing, Backspace and a click on the current cell are all ignored.
// Row 1's stored green of 21 stays shown.
TEST_F(ManualControlEditTest, NothingOpensTheEditorBeforeItIsArmed) {
    SetCurrent(1, kColumnGreen);
    Type("5");
    Key(Qt::Key_Backspace);
    Click(1, kColumnGreen);
    EXPECT_EQ(nullptr, Editor());
    EXPECT_EQ("21", CellText(1, kColumnGreen));
    EXPECT_TRUE(IsCurrent(1, kColumnGreen)) << "typing must not jump to another cell";
}

// Both cases must arm without opening the editor. In the current-cell case, the double-click's
// first press lands on the current cell, which is one of the ways an armed editor opens, yet the
// editor must still stay closed.
TEST_F(ManualControlEditTest, DoubleClickArmsButDoesNotOpenTheEditor) {
    struct Case {
        const char* where;
        int row;
        int column;
        bool alreadyCurrent;  // then the double-click starts with a click on the current cell
    };
    for (const Case& c : {Case{"current cell", 1, kColumnGreen, true},
                          Case{"another cell", 3, kColumnRed, false}}) {
        if (c.alreadyCurrent) SetCurrent(c.row, c.column);
        DoubleClick(c.row, c.column);
        EXPECT_TRUE(IsCurrent(c.row, c.column)) << c.where;
        EXPECT_EQ(nullptr, Editor()) << c.where;
        Type("3");
        ASSERT_NE(nullptr, Editor()) << c.where << ": typing opens the armed editor";
        EXPECT_EQ("3", Editor()->text().toStdString()) << c.where;
        // Escape closes the editor and disarms, so the next case starts clean.
        Key(Qt::Key_Escape);
    }
}

// Each way runs after a fresh double-click on row 1 green, which is stored as 21. Enter and a
// click keep "21", a typed character replaces it, and Backspace empties it.
TEST_F(ManualControlEditTest, OnceArmedTheEditorOpensInTheUsualWays) {
    struct Way {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing and so
        // convert to it.
        void (*open)(ManualControlEditTest&);
        std::string editorText;  // right after opening
    };
    const Way ways[] = {
        {"Enter", [](ManualControlEditTest& t) { t.Key(Qt::Key_Return); }, "21"},
        {"typed digit", [](ManualControlEditTest& t) { t.Type("7"); }, "7"},
        {"typed letter", [](ManualControlEditTest& t) { t.Type("x"); }, "x"},
        {"Backspace", [](ManualControlEditTest& t) { t.Key(Qt::Key_Backspace); }, ""},
        {"click on the current cell", [](ManualControlEditTest& t) { t.Click(1, kColumnGreen); },
         "21"},
    };
    for (const Way& way : ways) {
        DoubleClick(1, kColumnGreen);
        way.open(*this);
        ASSERT_NE(nullptr, Editor()) << way.name;
        EXPECT_EQ(way.editorText, Editor()->text().toStdString()) << way.name;
        // The cell's text follows the editor.
        EXPECT_EQ(way.editorText, CellText(1, kColumnGreen)) << way.name;
        // Escape undoes the edit, so the next way again starts from 21.
        Key(Qt::Key_Escape);
        EXPECT_EQ(nullptr, Editor()) << way.name;
    }
}

// The sample column stays closed to every opening path, and row 2 keeps its fixture colour
// 30,31,32.
TEST_F(ManualControlEditTest, SampleColumnNeverOpensAnEditor) {
    DoubleClick(2, kColumnSample);
    Key(Qt::Key_Return);
    Type("5");
    Click(2, kColumnSample);
    EXPECT_EQ(nullptr, Editor());
    EXPECT_EQ(Ws2812Color({30, 31, 32}), Colours()[2]);
}

// One text typed into the editor, and what Enter should do with it.
struct EntryCase {
    std::string text;
    std::optional<int> stored;  // nothing: the edit is rejected
    std::string shown;          // the cell's text afterwards
};

// Names the case in test output.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ManualControlEntryTest : public ManualControlFixture,
                               public ::testing::WithParamInterface<EntryCase> {};

// Backspace empties the editor, which opened showing 21, so only the typed text is in the cell
// when Enter is pressed.
TEST_P(ManualControlEntryTest, EnterTakesOverOnlyWholeNumbersUpTo255) {
    OpenPort();
    StartEditing(1, kColumnGreen);
    Key(Qt::Key_Backspace);
    Type(GetParam().text.c_str());
    EXPECT_EQ(GetParam().text, CellText(1, kColumnGreen));

    Key(Qt::Key_Return);

    EXPECT_EQ(nullptr, Editor());
    EXPECT_EQ(GetParam().shown, CellText(1, kColumnGreen));
    // Rejected cases keep green at 21. For example, "0x10" stores 16 and shows "16", while "300"
    // is above 255 and leaves 21.
    const int green = GetParam().stored.value_or(21);
    EXPECT_EQ(Ws2812Color({20, static_cast<std::uint8_t>(green), 22}), Colours()[1]);
    // An accepted edit writes the whole list once; a rejected one writes nothing.
    if (GetParam().stored) {
        EXPECT_EQ(Colours(), ReadFrame(5));
        EXPECT_EQ("", Status());
    }
    // Holds in both cases: nothing beyond the single frame read above reached the line.
    EXPECT_TRUE(LineQuiet());
}

// Accepted forms are decimal, possibly with leading spaces, and hexadecimal after "$", "0x" or
// "x". Rejected forms are values above 255, negatives, letters, a trailing space and empty text.
// The shown text is the stored value in decimal.
INSTANTIATE_TEST_SUITE_P(
    Texts, ManualControlEntryTest,
    ::testing::Values(EntryCase{"300", std::nullopt, "21"}, EntryCase{"-1", std::nullopt, "21"},
                      EntryCase{"abc", std::nullopt, "21"}, EntryCase{"12 ", std::nullopt, "21"},
                      EntryCase{"$FFFFFFFF", std::nullopt, "21"}, EntryCase{"", std::nullopt, "21"},
                      EntryCase{"$ff", 255, "255"}, EntryCase{"0xFF", 255, "255"},
                      EntryCase{"x0ff", 255, "255"}, EntryCase{"  255", 255, "255"},
                      EntryCase{"0x10", 16, "16"}, EntryCase{"0", 0, "0"},
                      EntryCase{"21", 21, "21"}));

// Enter commits 9 into row 0 blue. A digit typed afterwards is ignored because the commit disarmed
// editing. A later Enter arms and opens again, showing the stored 9.
TEST_F(ManualControlEditTest, EnterAlternatelyOpensAndCommitsThenEditingIsDisarmed) {
    OpenPort();
    StartEditing(0, kColumnBlue);
    Type("9");
    Key(Qt::Key_Return);
    EXPECT_EQ(nullptr, Editor());
    EXPECT_EQ(9, Colours()[0].b);
    EXPECT_EQ(Colours(), ReadFrame(5));

    Type("5");
    EXPECT_EQ(nullptr, Editor()) << "a commit disarms editing";
    Key(Qt::Key_Return);
    ASSERT_NE(nullptr, Editor()) << "Enter arms and opens again";
    EXPECT_EQ("9", Editor()->text().toStdString());
}

// Row 3 red is stored as 40. Escape drops the typed 123, restores the cell and sends nothing.
TEST_F(ManualControlEditTest, EscapeRestoresTheStoredValueAndDisarms) {
    OpenPort();
    StartEditing(3, kColumnRed);
    Type("123");
    EXPECT_EQ("123", CellText(3, kColumnRed));

    Key(Qt::Key_Escape);

    EXPECT_EQ(nullptr, Editor());
    EXPECT_EQ("40", CellText(3, kColumnRed));
    EXPECT_EQ(40, Colours()[3].r);
    Type("5");
    EXPECT_EQ(nullptr, Editor());
    EXPECT_TRUE(LineQuiet());
}

// Escape on an armed cell with no editor open also disarms, so a later digit is ignored.
TEST_F(ManualControlEditTest, EscapeWithoutAnOpenEditorDisarms) {
    DoubleClick(2, kColumnRed);
    Key(Qt::Key_Escape);
    Type("5");
    EXPECT_EQ(nullptr, Editor());
    EXPECT_EQ("30", CellText(2, kColumnRed));
}

// One way of leaving a cell that is being edited, and the cell that becomes current.
struct MoveCase {
    const char* name;
    Qt::Key key;  // Qt::Key_unknown: a mouse click on the target cell
    int row;      // where the current cell is afterwards
    int column;
};

// Names the case in test output.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class ManualControlMoveTest : public ManualControlFixture,
                              public ::testing::WithParamInterface<MoveCase> {};

// Row 2 green is edited to 42 and then left. Whatever the move, 42 must be stored, shown and
// written once, the new cell must become current, and the commit must disarm editing.
TEST_P(ManualControlMoveTest, MovingAwayCommitsTheEditFirst) {
    OpenPort();
    StartEditing(2, kColumnGreen);
    Type("42");

    if (GetParam().key == Qt::Key_unknown) {
        Click(GetParam().row, GetParam().column);
    } else {
        Key(GetParam().key);
    }

    EXPECT_TRUE(IsCurrent(GetParam().row, GetParam().column))
        << grid_->currentRow() << "," << grid_->currentColumn();
    EXPECT_EQ(nullptr, Editor());
    EXPECT_EQ(42, Colours()[2].g);
    EXPECT_EQ("42", CellText(2, kColumnGreen));
    EXPECT_EQ(Colours(), ReadFrame(5));
    EXPECT_TRUE(LineQuiet());

    Type("7");
    EXPECT_EQ(nullptr, Editor()) << "the commit disarmed editing";
}

// From row 2, PageDown and PageUp reach the last and first of the five rows. Tab moves one column
// right, to blue.
INSTANTIATE_TEST_SUITE_P(
    Moves, ManualControlMoveTest,
    ::testing::Values(MoveCase{"Down", Qt::Key_Down, 3, kColumnGreen},
                      MoveCase{"Up", Qt::Key_Up, 1, kColumnGreen},
                      MoveCase{"PageDown", Qt::Key_PageDown, 4, kColumnGreen},
                      MoveCase{"PageUp", Qt::Key_PageUp, 0, kColumnGreen},
                      MoveCase{"Tab", Qt::Key_Tab, 2, kColumnBlue},
                      MoveCase{"MouseSameRow", Qt::Key_unknown, 2, kColumnRed},
                      MoveCase{"MouseOtherRow", Qt::Key_unknown, 4, kColumnBlue}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// At an edge row the move has nowhere to go, so the editor stays open with the typed "1" and
// nothing is committed. Escape then restores the fixture value row*10+12; for row 4 that is "52".
TEST_F(ManualControlEditTest, ArrowsPastEitherEndNeitherCommitNorMove) {
    struct Case {
        int row;
        Qt::Key key;
    };
    for (const Case& c : {Case{4, Qt::Key_Down}, Case{4, Qt::Key_PageDown}, Case{0, Qt::Key_Up},
                          Case{0, Qt::Key_PageUp}}) {
        StartEditing(c.row, kColumnBlue);
        Type("1");
        Key(c.key);
        EXPECT_TRUE(IsCurrent(c.row, kColumnBlue)) << "row " << c.row;
        ASSERT_NE(nullptr, Editor()) << "row " << c.row;
        EXPECT_EQ("1", Editor()->text().toStdString());
        Key(Qt::Key_Escape);
        EXPECT_EQ(std::to_string(c.row * 10 + 12), CellText(c.row, kColumnBlue));
    }
}

// The stored flag is set directly, and the box is then set to disagree with it. Only a stored true
// leads to a frame, whatever the box shows.
TEST_F(ManualControlEditTest, WritingAfterAnEditFollowsTheStoredFlagNotTheBox) {
    struct Case {
        bool stored;
        bool boxChecked;
    };
    OpenPort();
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        appSettings.ws2812.manualControlApplyImmediately = c.stored;
        Child<QCheckBox>(page_, "chbManualControlApplyImmediately")->setChecked(c.boxChecked);
        StartEditing(0, kColumnRed);
        Type("1");
        Key(Qt::Key_Return);
        EXPECT_EQ(1, Colours()[0].r);
        if (c.stored) {
            EXPECT_EQ(Colours(), ReadFrame(5));
        }
        EXPECT_TRUE(LineQuiet()) << "stored " << c.stored << ", box " << c.boxChecked;
        // Sent with no editor open, Escape only disarms before the next case.
        Key(Qt::Key_Escape);
    }
}

// With no OpenPort call, the edit is still stored, and the failed write appears in the status
// text.
TEST_F(ManualControlEditTest, ClosedPortIsReportedAfterAnAcceptedEdit) {
    StartEditing(0, kColumnRed);
    Type("1");
    Key(Qt::Key_Return);
    EXPECT_EQ(1, Colours()[0].r);
    EXPECT_EQ("Cannot write: serial port is not opened", Status());
}

}  // namespace
