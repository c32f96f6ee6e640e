// The limiter in front of the port: which frame it hands on, and what it tells the log and the
// port label while it dims, with time driven by the test.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ledout/PowerLimiter.h"
#include "support/LogCapture.h"

namespace {

using namespace std::chrono_literals;
using Label = PowerLimitNotice::Label;

// The 18.3 A is 300 white LEDs at 61 mA each (60 mA for the three full channels plus 1 mA idle).
// The 4.0 A is the supply set in SetUp. Each line carries the "WS2812: " prefix and a trailing
// newline, so comparisons must match the whole captured line.
constexpr char kStartLine[] = "WS2812: power limited: 18.3 A asked, 4.0 A allowed\n";
constexpr char kStopLine[] = "WS2812: power no longer limited\n";

class PowerLimiterTest : public ::testing::Test {
protected:
    // Only the supply is set here; the expected currents in these tests depend on the channel and
    // idle currents that PowerLimitConf supplies by default.
    void SetUp() override {
        PowerLimitConf conf;
        conf.enabled = true;
        conf.budget.supplyMilliamps = 4000;
        limiter.SetConf(conf);
    }

    // Hands `frame` through at `at` after the test's start; returns what leaves.
    Ws2812Frame Send(const Ws2812Frame& frame, PowerLimiter::Clock::duration at) {
        // Apply returns a reference: it is either the caller's own frame or the limiter's scaled
        // copy. Send copies it out, so tests that check identity call Apply directly.
        return limiter.Apply(frame, start + at, notice);
    }

    const Ws2812Frame white = Ws2812Frame(300, {255, 255, 255});  // 18.3 A
    const Ws2812Frame dim = Ws2812Frame(300, {10, 10, 10});       // 0.5 A
    // Every time passed to Apply is an offset from this one reading, so the once-a-second rules
    // are tested without waiting on the real clock.
    const PowerLimiter::Clock::time_point start = PowerLimiter::Clock::now();
    LogCapture log;
    // The limiter is built from the capture's log, so `log` must stay declared above it; members
    // are constructed in declaration order.
    PowerLimiter limiter{log.Log()};
    // The same notice is reused by every Apply, which rewrites its label each time.
    PowerLimitNotice notice;
};

TEST(PowerTextTest, AmperesToTheNearestTenth) {
    EXPECT_EQ(AmpsText(0), "0.0 A");
    EXPECT_EQ(AmpsText(49), "0.0 A");
    EXPECT_EQ(AmpsText(50), "0.1 A");
    EXPECT_EQ(AmpsText(4000), "4.0 A");
    EXPECT_EQ(AmpsText(7249), "7.2 A");
    EXPECT_EQ(AmpsText(7250), "7.3 A");
    EXPECT_EQ(AmpsText(950000), "950.0 A");
    EXPECT_EQ(PowerLimitedText(7200, 4000), "power limited: 7.2 A asked, 4.0 A allowed");
}

// Comparing addresses shows that a frame within budget, or any frame while the limit is off,
// leaves without being copied.
TEST_F(PowerLimiterTest, OffOrUnderBudgetTheFrameLeavesAsItCame) {
    EXPECT_EQ(&limiter.Apply(dim, start, notice), &dim);
    EXPECT_EQ(notice.label, Label::kKeep);

    PowerLimitConf off = limiter.Conf();
    off.enabled = false;
    limiter.SetConf(off);
    EXPECT_EQ(&limiter.Apply(white, start, notice), &white);
    EXPECT_EQ(notice.label, Label::kKeep);
    EXPECT_FALSE(limiter.Limiting());
    EXPECT_TRUE(log.Lines().empty());
    // The estimate still follows the frames, for the settings dialog.
    ASSERT_TRUE(limiter.LastLoad().has_value());
    EXPECT_EQ(*limiter.LastLoad(), (FrameLoad{300 * 765, 300}));
}

TEST_F(PowerLimiterTest, NoLoadBeforeTheFirstFrame) {
    EXPECT_FALSE(limiter.LastLoad().has_value());
}

TEST_F(PowerLimiterTest, OverBudgetLeavesScaledAndStartAndStopAreLoggedOnce) {
    // 3700 mA remains for the channels out of the 18000 asked, so 255 x 3700 / 18000 = 52.4, which
    // floors to 52.
    EXPECT_EQ(Send(white, 0ms), Ws2812Frame(300, {52, 52, 52}));
    EXPECT_EQ(notice.label, Label::kShow);
    EXPECT_EQ(notice.text, "power limited: 18.3 A asked, 4.0 A allowed");
    EXPECT_TRUE(limiter.Limiting());
    // The load is the page's frame, not what was sent.
    EXPECT_EQ(limiter.LastLoad()->channelSum, 300u * 765);

    // Five more frames over budget within the same second add no log line, as the two-line check
    // below shows.
    for (int i = 1; i <= 5; ++i) Send(white, i * 100ms);
    EXPECT_EQ(Send(dim, 700ms), dim);
    // kRestore is reported only on the frame that ends limiting; the next frame is back to kKeep.
    EXPECT_EQ(notice.label, Label::kRestore);
    EXPECT_FALSE(limiter.Limiting());
    Send(dim, 800ms);
    EXPECT_EQ(notice.label, Label::kKeep);

    EXPECT_EQ(log.Lines(), (std::vector<std::string>{kStartLine, kStopLine}));
    // Frames are cut while it lasts: a warning; the end of it is news.
    EXPECT_EQ(log.Levels(), (std::vector<LogLevel>{LogLevel::kWarning, LogLevel::kInfo}));
}

TEST_F(PowerLimiterTest, LabelFollowsTheEstimateAtMostOnceASecond) {
    struct Step {
        std::chrono::milliseconds at;
        Ws2812Frame frame;
        Label expected;
        const char* text;
    };
    // 300 x (20 + 1) mA = 6300 mA.
    const Ws2812Frame red = Ws2812Frame(300, {255, 0, 0});  // 6.3 A
    const Step steps[] = {
        {0ms, white, Label::kShow, "power limited: 18.3 A asked, 4.0 A allowed"},
        {15ms, red, Label::kKeep, ""},
        {999ms, red, Label::kKeep, ""},
        {1000ms, red, Label::kShow, "power limited: 6.3 A asked, 4.0 A allowed"},
        {1500ms, white, Label::kKeep, ""},
        {1999ms, white, Label::kKeep, ""},
        {2000ms, white, Label::kShow, "power limited: 18.3 A asked, 4.0 A allowed"},
        {2100ms, dim, Label::kRestore, ""},
        // Limiting again shows at once, however recent the last text was.
        {2200ms, red, Label::kShow, "power limited: 6.3 A asked, 4.0 A allowed"},
        {2300ms, red, Label::kKeep, ""},
    };
    for (const Step& step : steps) {
        Send(step.frame, step.at);
        EXPECT_EQ(notice.label, step.expected) << step.at.count() << " ms";
        EXPECT_EQ(notice.text, step.text) << step.at.count() << " ms";
    }
    // The white text shown again at 2000 ms is not logged a second time. The 6.3 A line comes only
    // from the new limiting spell at 2200 ms.
    EXPECT_EQ(log.Count(kStartLine), 1);
    EXPECT_EQ(log.Count("WS2812: power limited: 6.3 A asked, 4.0 A allowed\n"), 1);
    EXPECT_EQ(log.Count(kStopLine), 1);
}

TEST_F(PowerLimiterTest, TurningTheLimitOffEndsLimitingWithTheNextFrame) {
    Send(white, 0ms);
    PowerLimitConf off = limiter.Conf();
    off.enabled = false;
    limiter.SetConf(off);
    // The limit being switched off counts as the end of limiting: the frame passes unscaled, and
    // the restore label and stop line follow at once.
    EXPECT_EQ(Send(white, 10ms), white);
    EXPECT_EQ(notice.label, Label::kRestore);
    EXPECT_EQ(log.Count(kStopLine), 1);
}

TEST_F(PowerLimiterTest, BlackFramesAreNeverLimitedEvenWhenDarkLedsExceedTheBudget) {
    PowerLimitConf tight = limiter.Conf();
    // This budget is below the idle draw alone, yet the all-black frame is still handed back
    // untouched, with no notice and no log line.
    tight.budget.supplyMilliamps = 100;  // 300 dark LEDs draw 300 mA
    limiter.SetConf(tight);
    const Ws2812Frame black(300);
    EXPECT_EQ(&limiter.Apply(black, start, notice), &black);
    EXPECT_EQ(notice.label, Label::kKeep);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
