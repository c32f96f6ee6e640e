/*
 * Parameterised tests check how one write from each of three pages shows on the status bar: with
 * the port closed, after success, with zero LEDs, with one LED over the limit, and with the
 * adapter unplugged. Each case gives a factory and a way to trigger a write. The button pages
 * click "btnWrite", while the animations page runs its timer handler directly.
 */
#include <functional>
#include <ostream>

#include <QPushButton>

#include "PageFixture.h"
#include "modes/AnimationSteps.h"
#include "pages/AnimationsPage.h"
#include "pages/ManualControlPage.h"
#include "pages/OneForAllPage.h"
#include "shell/WriteStatus.h"

namespace {

// How each page is made to write one frame, and which button it holds back meanwhile.
struct PageCase {
    // Printed by PrintTo and returned by the instantiation's name generator, so it must be a valid
    // test name (letters, digits, underscores).
    const char* name;
    // The page docks itself into the fixture's page control, which deletes it in TearDown, so the
    // pointer is never freed here.
    LedPage* (*make)(PageHost& host);
    std::function<void(LedPage*)> write;
    const char* writeButton;  // nullptr for a page without a write button
};

// Names the case in test output.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class PageStatusTest : public PageFixture, public ::testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // Must come after PageFixture::SetUp, since Host() dereferences the host created there.
        page_ = GetParam().make(Host());
        ShowPages();
    }

    void Write() { GetParam().write(page_); }

    void ExpectWriteButtonEnabled() {
        // The animations case has no write button, so there is nothing to check.
        if (GetParam().writeButton == nullptr) return;
        EXPECT_TRUE(Child<QPushButton>(page_, GetParam().writeButton)->isEnabled());
    }

    LedPage* page_ = nullptr;
};

void ClickWrite(LedPage* page) {
    Child<QPushButton>(page, "btnWrite")->click();
}

TEST_P(PageStatusTest, ClosedPortIsReportedAndNothingIsBuilt) {
    page_->SetLedCount(4);
    Write();
    EXPECT_EQ(kPortClosedText, Status());
    EXPECT_FALSE(Port().IsOpen());
    ExpectWriteButtonEnabled();
}

TEST_P(PageStatusTest, SuccessfulWriteClearsTheStatusBar) {
    OpenPort();
    page_->SetLedCount(4);
    Write();
    EXPECT_EQ(4u, ReadFrame(4).size());
    EXPECT_EQ("", Status());
    ExpectWriteButtonEnabled();
}

TEST_P(PageStatusTest, NoLedsWriteAnEmptyFrameThatSucceeds) {
    OpenPort();
    page_->SetLedCount(0);
    Write();
    EXPECT_EQ("", Status());
    EXPECT_TRUE(LineQuiet());
}

TEST_P(PageStatusTest, TooManyLedsFailWithoutClosingThePort) {
    OpenPort();
    // One LED past the strip limit: the write is refused, but the port stays open.
    page_->SetLedCount(kWs2812MaxLeds + 1);
    Write();
    EXPECT_EQ(kWriteFailedText, Status());
    EXPECT_TRUE(Port().IsOpen());
    EXPECT_TRUE(LineQuiet());
    ExpectWriteButtonEnabled();
}

TEST_P(PageStatusTest, UnpluggedAdapterFailsOnceThenReportsTheClosedPort) {
    OpenPort();
    page_->SetLedCount(4);
    Pty().CloseMaster();
    Write();  // handed over; the failure comes from the engine's thread
    // Write returns before the failure is known, so events are processed until the engine thread's
    // report reaches the status bar.
    EXPECT_TRUE(ProcessEventsUntil([this] { return Status() == kWriteFailedText; }));
    EXPECT_FALSE(Port().IsOpen());
    EXPECT_EQ(1u, Port().State().writeFailures);
    ExpectWriteButtonEnabled();

    // The failed write closed the port, so a second write reports the closed port.
    Write();
    EXPECT_EQ(kPortClosedText, Status());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageStatusTest,
    ::testing::Values(
        PageCase{"OneForAll", [](PageHost& host) -> LedPage* { return new OneForAllPage(host); },
                 ClickWrite, "btnWrite"},
        PageCase{"ManualControl",
                 [](PageHost& host) -> LedPage* { return new ManualControlPage(host); }, ClickWrite,
                 "btnWrite"},
        PageCase{"Animations", [](PageHost& host) -> LedPage* { return new AnimationsPage(host); },
                 [](LedPage* page) { PageFixture::Tick(page); }, nullptr}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.name; });

}  // namespace
