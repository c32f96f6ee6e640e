/*
 * Pins down RefreshLimiter's timing: the period it derives from the screen rate, the wait it names
 * after a refresh, and a simulated second of 15 ms ticks in which refreshing whenever allowed
 * gives exactly 30 refreshes. Every time point is an offset from kStart, so no test reads the real
 * clock.
 */
#include "visualisation/RefreshLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Clock = RefreshLimiter::Clock;

// The 1000 s offset keeps every case's time points, including a lastRefresh of 0, away from the
// clock's zero.
const Clock::time_point kStart = Clock::time_point{} + 1000s;

TEST(RefreshLimiter, PeriodIsTheLongerOfTheScreensAndThirtyHertz) {
    struct Case {
        double screenHz;
        Clock::duration period;
    };
    // 33'333'334 ns is a thirtieth of a second (33'333'333.3 ns) rounded up, and the 24 Hz case
    // rounds 41'666'666.7 ns up the same way, so a period never comes out shorter than its rate
    // allows.
    const Case cases[] = {
        {60.0, 33'333'334ns},  // screen faster than the cap
        {144.0, 33'333'334ns},
        {30.0, 33'333'334ns},
        {24.0, 41'666'667ns},  // slower screen wins
        {1.0, 1s},
        {0.0, 33'333'334ns},  // unknown rates fall back to the cap
        {-5.0, 33'333'334ns},
        {std::numeric_limits<double>::quiet_NaN(), 33'333'334ns},
        {std::numeric_limits<double>::infinity(), 33'333'334ns},
    };
    for (const Case& c : cases) {
        RefreshLimiter limiter;
        limiter.SetScreenRate(c.screenHz);
        EXPECT_EQ(c.period.count(), limiter.Period().count()) << c.screenHz << " Hz";
    }
}

TEST(RefreshLimiter, WaitsForTheRestOfThePeriodAfterARefresh) {
    struct Case {
        const char* what;
        double screenHz;
        std::optional<Clock::duration> lastRefresh;  // after kStart
        Clock::duration now;                         // after kStart
        Clock::duration wait;
    };
    const Case cases[] = {
        {"never refreshed", 60.0, std::nullopt, 0ms, 0ns},
        {"same instant", 60.0, 0ms, 0ms, 33'333'334ns},
        {"within the period", 60.0, 0ms, 10ms, 23'333'334ns},
        {"one ns before the end", 60.0, 0ms, 33'333'333ns, 1ns},
        {"period over", 60.0, 0ms, 33'333'334ns, 0ns},
        {"long after", 60.0, 0ms, 5s, 0ns},
        {"slow screen", 20.0, 0ms, 40ms, 10ms},
        {"slow screen, over", 20.0, 0ms, 50ms, 0ns},
        {"later refresh counts", 60.0, 100ms, 110ms, 23'333'334ns},
    };
    for (const Case& c : cases) {
        RefreshLimiter limiter;
        limiter.SetScreenRate(c.screenHz);
        if (c.lastRefresh) limiter.Refreshed(kStart + *c.lastRefresh);
        EXPECT_EQ(c.wait.count(), limiter.WaitBefore(kStart + c.now).count()) << c.what;
    }
}

TEST(RefreshLimiter, RefreshingWheneverAllowedHoldsTheRateAtTheCap) {
    // Ticks every 15 ms for a second; a refresh whenever the limiter allows, at the tick or at
    // the end of the wait it names, gives 30 refreshes and never two within a period.
    RefreshLimiter limiter;
    limiter.SetScreenRate(60.0);
    int refreshes = 0;
    std::optional<Clock::time_point> previous;
    std::optional<Clock::time_point> armed;
    // Stepping in 1 ms puts each refresh on a whole millisecond, 34 ms after the last. The tick at
    // 0 refreshes, the tick at 15 arms 33.33 ms and the refresh fires at 34, the tick at 45 arms
    // 67.33 and so on. Refreshes at 0, 34, ..., 986 make 30.
    for (Clock::duration t = 0ms; t < 1s; t += 1ms) {
        const Clock::time_point now = kStart + t;
        const bool tick = t % 15ms == 0ms;
        // An armed time fires between ticks; a tick refreshes at once only while nothing is armed
        // and the wait is zero.
        if ((armed && now >= *armed) || (tick && !armed && limiter.WaitBefore(now) == 0ns)) {
            if (previous) {
                EXPECT_GE(now - *previous, limiter.Period());
            }
            limiter.Refreshed(now);
            previous = now;
            armed.reset();
            ++refreshes;
        } else if (tick && !armed) {
            armed = now + limiter.WaitBefore(now);
        }
    }
    EXPECT_EQ(30, refreshes);
}

}  // namespace
