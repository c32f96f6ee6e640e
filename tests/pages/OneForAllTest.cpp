/*
 * Tests the one-for-all page, which sends one colour, taken from three 0–255 sliders, to every
 * LED. The fixture finds the sliders and the two write-mode boxes by object name. SetColour moves
 * the sliders with immediate writing switched off, so setup sends nothing. Tests cover the layout,
 * which trigger writes under which box settings, how rapid slider changes are sent or replaced,
 * and that changing the LED count alone sends nothing.
 */
#include <ostream>
#include <string>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "PageFixture.h"
#include "pages/OneForAllPage.h"

namespace {

class OneForAllTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        page_ = MakePage<OneForAllPage>();
        red_ = Child<QSlider>(page_, "trbarRed");
        green_ = Child<QSlider>(page_, "trbarGreen");
        blue_ = Child<QSlider>(page_, "trbarBlue");
        immediately_ = Child<QCheckBox>(page_, "chbApplyImmediately");
        periodically_ = Child<QCheckBox>(page_, "chbWritePeriodically");
    }

    // Moves the sliders without writing anything.
    void SetColour(int r, int g, int b) {
        // The box is restored afterwards so the mode the test chose still holds.
        const bool wasChecked = immediately_->isChecked();
        immediately_->setChecked(false);
        red_->setValue(r);
        green_->setValue(g);
        blue_->setValue(b);
        immediately_->setChecked(wasChecked);
    }

    OneForAllPage* page_ = nullptr;
    QSlider* red_ = nullptr;
    QSlider* green_ = nullptr;
    QSlider* blue_ = nullptr;
    QCheckBox* immediately_ = nullptr;
    QCheckBox* periodically_ = nullptr;
};

TEST_F(OneForAllTest, DocksAsItsTabWithItsControls) {
    EXPECT_EQ("One for all", Pages().tabText(Pages().indexOf(page_)).toStdString());
    EXPECT_EQ(0u, page_->ledCount);

    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption labels[] = {{"lblDescription", "Set same RGB values for all LEDs"},
                              {"lblRed", "Red"},
                              {"lblGreen", "Green"},
                              {"lblBlue", "Blue"}};
    for (const Caption& c : labels) {
        EXPECT_EQ(c.text, Child<QLabel>(page_, c.name)->text().toStdString()) << c.name;
    }
    const Caption buttons[] = {{"btnWrite", "Write"},
                               {"chbApplyImmediately", "Write immediately after value is changed"},
                               {"chbWritePeriodically", "Write periodically"}};
    for (const Caption& c : buttons) {
        auto* button = Child<QAbstractButton>(page_, c.name);
        EXPECT_EQ(c.text, button->text().toStdString()) << c.name;
        // Each button must sit inside the bottom panel, not just anywhere on the page.
        EXPECT_NE(nullptr, Child<QWidget>(page_, "pnlBottom")->findChild<QAbstractButton*>(c.name));
    }
    EXPECT_TRUE(immediately_->isChecked());
    EXPECT_FALSE(periodically_->isChecked());

    for (QSlider* slider : {red_, green_, blue_}) {
        EXPECT_EQ(Qt::Horizontal, slider->orientation());
        EXPECT_EQ(0, slider->minimum());
        EXPECT_EQ(255, slider->maximum());
        EXPECT_EQ(0, slider->value());
        EXPECT_EQ(10, slider->tickInterval());
        EXPECT_EQ(QSlider::TicksBothSides, slider->tickPosition());
    }

    auto* timer = Child<QTimer>(page_, "tmrWrite");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(1000, timer->interval());
}

enum class Trigger { kButton, kSlider, kTimerTick };

struct WritePath {
    const char* name;
    bool immediately;
    bool periodically;
    Trigger trigger;
    bool writes;
    Ws2812Color colour;  // of every LED when it writes
};

// Names the case in test output.
void PrintTo(const WritePath& c, std::ostream* os) {
    *os << c.name;
}

class OneForAllWritePathTest : public OneForAllTest,
                               public ::testing::WithParamInterface<WritePath> {};

// The strip has 8 LEDs and starts at red 255. The slider trigger moves blue to 7, so an immediate
// write sends 255,0,7 to all eight LEDs.
TEST_P(OneForAllWritePathTest, WritesTheSliderColourToEveryLedOnlyWhenAsked) {
    OpenPort();
    page_->SetLedCount(8);
    SetColour(255, 0, 0);
    immediately_->setChecked(GetParam().immediately);
    periodically_->setChecked(GetParam().periodically);

    switch (GetParam().trigger) {
        case Trigger::kButton:
            Child<QPushButton>(page_, "btnWrite")->click();
            break;
        case Trigger::kSlider:
            blue_->setValue(7);
            break;
        case Trigger::kTimerTick:
            Tick(page_);
            break;
    }

    if (GetParam().writes) {
        EXPECT_EQ(Ws2812Frame(8, GetParam().colour), ReadFrame(8));
        EXPECT_EQ("", Status());
    } else {
        // When nothing is written, the status stays as it was before the trigger.
        EXPECT_EQ("earlier message", Status());
    }
    EXPECT_TRUE(LineQuiet());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OneForAllWritePathTest,
    ::testing::Values(
        WritePath{"ButtonAlways", false, false, Trigger::kButton, true, {255, 0, 0}},
        WritePath{"SliderWhenImmediate", true, false, Trigger::kSlider, true, {255, 0, 7}},
        WritePath{"SliderNotImmediate", false, true, Trigger::kSlider, false, {}},
        WritePath{"TickWhenPeriodic", false, true, Trigger::kTimerTick, true, {255, 0, 0}},
        WritePath{"TickNotPeriodic", true, false, Trigger::kTimerTick, false, {}}),
    [](const ::testing::TestParamInfo<WritePath>& info) { return info.param.name; });

// Positions that come faster than the wire carries them replace each other, newest first: the
// strip shows every position it can and always ends on the last one.
TEST_F(OneForAllTest, EveryPositionChangeOfADraggedSliderSendsOneFrame) {
    OpenPort();
    page_->SetLedCount(2);
    // Sets green to 1, 2, 3 and 4 back to back. Frames are then read until green 4 appears. Each
    // frame must show a higher green than the one before and the same colour on both LEDs, so
    // positions may be skipped but never reordered.
    for (int value = 1; value <= 4; ++value) green_->setValue(value);
    int shown = 0;
    while (shown < 4) {
        const Ws2812Frame frame = ReadFrame(2);
        ASSERT_EQ(2u, frame.size());
        EXPECT_GT(frame[0].g, shown) << "an older position after a newer one";
        EXPECT_EQ(Ws2812Frame(2, Ws2812Color{0, frame[0].g, 0}), frame);
        shown = frame[0].g;
    }
    // The last frame counts once the engine has seen it leave the wire.
    EXPECT_TRUE(ProcessEventsUntil([this] {
        const OutputState state = Port().State();
        // Four positions were set, so each must be counted as either written or dropped.
        return state.framesWritten + state.framesDropped == 4;
    })) << "every position sent or replaced";
    // The keyboard moves the slider as well.
    QTest::keyClick(red_, Qt::Key_Right);
    // Right steps red from 0 to 1, while green keeps its last value of 4.
    EXPECT_EQ(Ws2812Frame(2, Ws2812Color{1, 4, 0}), ReadFrame(2));
    EXPECT_TRUE(LineQuiet());
}

// Shrinking from 8 to 3 LEDs is silent. The next Write sends three LEDs in the colour set earlier.
TEST_F(OneForAllTest, ChangingTheLedCountAloneSendsNothing) {
    OpenPort();
    page_->SetLedCount(8);
    SetColour(1, 2, 3);
    page_->SetLedCount(3);
    EXPECT_EQ(3u, page_->ledCount);
    EXPECT_TRUE(LineQuiet());

    Child<QPushButton>(page_, "btnWrite")->click();
    EXPECT_EQ(Ws2812Frame(3, Ws2812Color{1, 2, 3}), ReadFrame(3));
}

// SetColour sends nothing, so the 0,0,9 frame that WaitForFrame sees comes from the real timer
// once periodic writing is checked.
TEST_F(OneForAllTest, PeriodicWritingRunsOnTheRealTimer) {
    OpenPort();
    page_->SetLedCount(2);
    SetColour(0, 0, 9);
    periodically_->setChecked(true);
    EXPECT_EQ(Ws2812Frame(2, Ws2812Color{0, 0, 9}), WaitForFrame(2));
    EXPECT_EQ("", Status());
}

}  // namespace
