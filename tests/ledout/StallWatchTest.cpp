#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "ledout/StallWatch.h"

namespace {

using namespace std::chrono_literals;
using Clock = StallWatch::Clock;

// 2,000,000 bps at nine bit-times a byte: 4.5 us a byte, so 500 ms carry 111,111 bytes.
constexpr Clock::duration kByteTime = 4500ns;
constexpr Clock::duration kLimit = 500ms;

struct StallCase {
    const char* what;
    std::size_t bytesPer10Ms;  // what the port passes while more is waiting
    bool stalled;              // judged stalled once the limit has passed
};

class StallWatchCaseTest : public testing::TestWithParam<StallCase> {};

// Time is driven by hand: the port is asked every 10 ms for a little over the limit.
TEST_P(StallWatchCaseTest, JudgesThePortByWhatTheWireCouldHaveCarried) {
    const StallCase& c = GetParam();
    StallWatch watch(kLimit, kByteTime);
    const Clock::time_point start{};
    EXPECT_FALSE(watch.Behind(4096, start)) << "the bytes before falling behind do not count";
    bool stalled = false;
    Clock::time_point at = start;
    while (at < start + kLimit - 10ms) {
        at += 10ms;
        EXPECT_FALSE(watch.Behind(c.bytesPer10Ms, at)) << "never before the limit";
    }
    for (int i = 0; i < 3 && !stalled; ++i) {
        at += 10ms;
        stalled = watch.Behind(c.bytesPer10Ms, at);
    }
    EXPECT_EQ(stalled, c.stalled) << c.what;
    if (stalled) {
        EXPECT_GE(at - watch.Since(), kLimit);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, StallWatchCaseTest,
    testing::Values(StallCase{"takes nothing", 0, true},
                    StallCase{"a few bytes now and then (an undrained pseudo-terminal)", 8, true},
                    StallCase{"a 100th of the line rate", 22, true},
                    StallCase{"a 10th of the line rate (a device slower than asked)", 222, false},
                    StallCase{"the full line rate (a frame larger than the buffer)", 2222, false}));

// A port that keeps up between two lags starts each lag afresh, and a slow port that has moved
// enough in one stretch is judged on the next stretch alone.
TEST(StallWatchTest, EachLagIsJudgedOnItsOwn) {
    StallWatch watch(kLimit, kByteTime);
    const Clock::time_point start{};
    EXPECT_FALSE(watch.Behind(0, start));
    EXPECT_FALSE(watch.Behind(0, start + 400ms));
    watch.KeptUp();
    EXPECT_FALSE(watch.Behind(0, start + 450ms));
    EXPECT_FALSE(watch.Behind(0, start + 800ms)) << "the lag began again at 450 ms";
    EXPECT_EQ(watch.NextCheck(), start + 950ms);
    EXPECT_TRUE(watch.Behind(0, start + 950ms));

    StallWatch slow(kLimit, kByteTime);
    EXPECT_FALSE(slow.Behind(0, start));
    EXPECT_FALSE(slow.Behind(20000, start + 500ms)) << "a fifth of the wire: slow, not stalled";
    EXPECT_EQ(slow.Since(), start + 500ms);
    EXPECT_FALSE(slow.Behind(0, start + 900ms));
    EXPECT_TRUE(slow.Behind(0, start + 1000ms)) << "then nothing for the whole limit";
}

}  // namespace
