/*
 * Drives AnimationsPage through its widgets, found by object name, and through the fixture's port
 * and tick helpers. Start and Stop switch the tmrWrite timer and the buttons. Each tick steps the
 * animation chosen in cbType, writes its frame to the open port and sets the timer's interval to
 * that animation's period. SetUp builds a new page for each test, so the expected frames match
 * those of the step tests for a fresh generator or pixel.
 */
#include <ostream>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "PageFixture.h"
#include "modes/AnimationSteps.h"
#include "pages/AnimationsPage.h"

namespace {

Ws2812Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Ws2812Color{r, g, b};
}

// A frame of `count` black LEDs with LED `lit` set to `colour`.
Ws2812Frame OneLit(std::size_t count, std::size_t lit, Ws2812Color colour) {
    Ws2812Frame frame(count);
    frame[lit] = colour;
    return frame;
}

const Ws2812Color kRed{255, 0, 0};
const Ws2812Color kGreen{0, 255, 0};
const Ws2812Color kBlue{0, 0, 255};

class AnimationsTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        page_ = MakePage<AnimationsPage>();
        type_ = Child<QComboBox>(page_, "cbType");
        start_ = Child<QPushButton>(page_, "btnStart");
        stop_ = Child<QPushButton>(page_, "btnStop");
        timer_ = Child<QTimer>(page_, "tmrWrite");
    }

    AnimationsPage* page_ = nullptr;
    QComboBox* type_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QTimer* timer_ = nullptr;
};

TEST_F(AnimationsTest, DocksAsItsTabStopped) {
    EXPECT_EQ("Animations", Pages().tabText(Pages().indexOf(page_)).toStdString());
    EXPECT_EQ("Type", Child<QLabel>(page_, "lblType")->text().toStdString());
    EXPECT_FALSE(type_->isEditable());
    ASSERT_EQ(3, type_->count());
    const char* items[] = {"moving pixel", "all random", "all random, half off"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i], type_->itemText(i).toStdString());
    EXPECT_EQ(0, type_->currentIndex());
    EXPECT_EQ("Start", start_->text().toStdString());
    EXPECT_EQ("Stop", stop_->text().toStdString());
    EXPECT_TRUE(start_->isEnabled());
    EXPECT_FALSE(stop_->isEnabled());
    EXPECT_FALSE(timer_->isActive());
    // Before any tick the interval is 1000 ms; the animations set 500 or 250 once they tick.
    EXPECT_EQ(1000, timer_->interval());
}

TEST_F(AnimationsTest, StartAndStopSwitchTheTimerAndButtonsWithoutWritingAtOnce) {
    OpenPort();
    page_->SetLedCount(3);
    for (int round = 0; round < 2; ++round) {
        start_->click();
        EXPECT_TRUE(timer_->isActive());
        EXPECT_FALSE(start_->isEnabled());
        EXPECT_TRUE(stop_->isEnabled());
        stop_->click();
        EXPECT_FALSE(timer_->isActive());
        EXPECT_TRUE(start_->isEnabled());
        EXPECT_FALSE(stop_->isEnabled());
    }
    // Clicking Start writes no frame; the first one waits for a tick.
    EXPECT_TRUE(LineQuiet());
}

struct FramesCase {
    const char* name;
    int type;
    std::size_t leds;
    std::vector<Ws2812Frame> frames;  // of consecutive ticks from program start
    // Interval in ms the timer must hold after each tick.
    int period;
};

// Names the case in test output.
void PrintTo(const FramesCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimationFramesTest : public AnimationsTest,
                            public ::testing::WithParamInterface<FramesCase> {};

TEST_P(AnimationFramesTest, TicksWriteTheAnimationsFramesAndSetItsPeriod) {
    OpenPort();
    page_->SetLedCount(static_cast<std::uint32_t>(GetParam().leds));
    // Frames here come from Tick calls alone; Start is not clicked in these cases.
    type_->setCurrentIndex(GetParam().type);
    for (const Ws2812Frame& expected : GetParam().frames) {
        Tick(page_);
        EXPECT_EQ(expected, ReadFrame(GetParam().leds));
        EXPECT_EQ(GetParam().period, timer_->interval());
        EXPECT_EQ("", Status());
    }
    EXPECT_TRUE(LineQuiet());
}

INSTANTIATE_TEST_SUITE_P(
    Types, AnimationFramesTest,
    ::testing::Values(FramesCase{"MovingPixel",
                                 0,
                                 3,
                                 {OneLit(3, 0, kRed), OneLit(3, 1, kRed), OneLit(3, 2, kRed),
                                  OneLit(3, 0, kGreen), OneLit(3, 1, kGreen), OneLit(3, 2, kGreen),
                                  OneLit(3, 0, kBlue), OneLit(3, 1, kBlue), OneLit(3, 2, kBlue),
                                  OneLit(3, 0, kRed)},
                                 500},
                      FramesCase{
                          "AllRandom",
                          1,
                          8,
                          {{Rgb(2, 38, 2), Rgb(8, 13, 59), Rgb(15, 36, 22), Rgb(44, 30, 51),
                            Rgb(31, 60, 16), Rgb(36, 33, 63), Rgb(23, 47, 17), Rgb(22, 33, 46)}},
                          250},
                      FramesCase{"AllRandomHalfOff",
                                 2,
                                 8,
                                 {{Rgb(38, 2, 8), Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0),
                                   Rgb(22, 44, 30), Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(16, 36, 33)}},
                                 250}),
    [](const ::testing::TestParamInfo<FramesCase>& info) { return info.param.name; });

TEST_F(AnimationsTest, MovingPixelContinuesAcrossStopStartAndTypeChanges) {
    OpenPort();
    page_->SetLedCount(4);
    start_->click();
    Tick(page_);
    EXPECT_EQ(OneLit(4, 0, kRed), ReadFrame(4));
    stop_->click();
    start_->click();
    Tick(page_);
    // Stop then Start does not reset the pixel, so the next tick lights LED 1.
    EXPECT_EQ(OneLit(4, 1, kRed), ReadFrame(4));

    type_->setCurrentIndex(1);
    Tick(page_);
    // The random type draws from a generator not used yet in this test, so LED 0 gets the first
    // colour 2, 38, 2.
    EXPECT_EQ(Rgb(2, 38, 2), ReadFrame(4)[0]);
    type_->setCurrentIndex(0);
    Tick(page_);
    // The random tick did not move the pixel, so it resumes at LED 2.
    EXPECT_EQ(OneLit(4, 2, kRed), ReadFrame(4));
    stop_->click();
}

TEST_F(AnimationsTest, ShorterStripRestartsThePassWithTheNextColour) {
    OpenPort();
    page_->SetLedCount(5);
    for (std::size_t led = 0; led < 3; ++led) {
        Tick(page_);
        EXPECT_EQ(OneLit(5, led, kRed), ReadFrame(5));
    }
    page_->SetLedCount(2);
    EXPECT_TRUE(LineQuiet()) << "a new count alone writes nothing";
    Tick(page_);
    // The pixel stood at LED 3, past the end of a two-LED strip, so the pass restarts at LED 0 in
    // green.
    EXPECT_EQ(OneLit(2, 0, kGreen), ReadFrame(2));
}

TEST_F(AnimationsTest, PeriodFollowsTheTypeChosenAtTheTick) {
    OpenPort();
    page_->SetLedCount(2);
    start_->click();
    struct Step {
        int type;
        int period;
    };
    for (const Step& step : {Step{0, 500}, Step{1, 250}, Step{2, 250}, Step{0, 500}}) {
        type_->setCurrentIndex(step.type);
        Tick(page_);
        ReadFrame(2);
        // Each tick sets the period of the type chosen just before it: 500 ms for the moving
        // pixel, 250 ms for either random type.
        EXPECT_EQ(step.period, timer_->interval()) << "type " << step.type;
        EXPECT_TRUE(timer_->isActive()) << "a new period restarts the running timer";
    }
    stop_->click();
    EXPECT_EQ(500, timer_->interval()) << "Stop keeps the last period for the next Start";
}

TEST_F(AnimationsTest, ClosedPortStopsNothingAndAdvancesNothing) {
    page_->SetLedCount(3);
    start_->click();
    for (int tick = 0; tick < 2; ++tick) {
        Tick(page_);
        // With the port closed, the tick leaves this message and changes neither the period nor
        // the pixel.
        EXPECT_EQ("Cannot write: serial port is not opened", Status());
    }
    EXPECT_TRUE(timer_->isActive());
    EXPECT_EQ(1000, timer_->interval());

    OpenPort();
    Tick(page_);
    // The pixel did not advance during the failed ticks, so the first frame after opening lights
    // LED 0.
    EXPECT_EQ(OneLit(3, 0, kRed), ReadFrame(3));
    stop_->click();
}

TEST_F(AnimationsTest, NoLedsWriteEmptyFramesAndKeepThePixel) {
    OpenPort();
    page_->SetLedCount(0);
    Tick(page_);
    EXPECT_EQ("", Status());
    // A tick with no LEDs clears the status and still sets the moving pixel's 500 ms period.
    EXPECT_EQ(500, timer_->interval());
    EXPECT_TRUE(LineQuiet());

    page_->SetLedCount(3);
    Tick(page_);
    // The empty tick did not advance the pixel, so three LEDs start at LED 0.
    EXPECT_EQ(OneLit(3, 0, kRed), ReadFrame(3));
}

TEST_F(AnimationsTest, NoSelectedTypeWritesBlackAndKeepsThePeriod) {
    OpenPort();
    page_->SetLedCount(3);
    // Index -1 leaves the combo box with no current type.
    type_->setCurrentIndex(-1);
    QSignalSpy messages(StatusBar(), &QStatusBar::messageChanged);
    Tick(page_);
    EXPECT_EQ(Ws2812Frame(3), ReadFrame(3));
    // The unhandled type writes an all-black frame and leaves the interval at its initial 1000 ms.
    EXPECT_EQ(1000, timer_->interval());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ("Unhandled animation type!", messages.first().first().toString().toStdString());
    EXPECT_EQ("", Status()) << "the successful write replaces the message";

    // When the write fails as well, its message is the one left.
    page_->SetLedCount(kWs2812MaxLeds + 1);
    Tick(page_);
    EXPECT_EQ("WS2812 write failed", Status());
}

TEST_F(AnimationsTest, RunsOnTheRealTimerUntilStopped) {
    OpenPort();
    page_->SetLedCount(3);
    start_->click();
    EXPECT_EQ(OneLit(3, 0, kRed), WaitForFrame(3));
    EXPECT_EQ(500, timer_->interval());
    EXPECT_EQ(OneLit(3, 1, kRed), WaitForFrame(3));
    stop_->click();
    // 1200 ms of events is longer than two 500 ms periods, so a running timer would have written
    // again.
    RunEvents(1200);
    EXPECT_TRUE(LineQuiet()) << "no frame after Stop";
}

}  // namespace
