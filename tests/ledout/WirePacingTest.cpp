#include <gtest/gtest.h>

#include <chrono>

#include "ledout/WirePacing.h"

namespace {

using namespace std::chrono_literals;
using Clock = WirePacing::Clock;

constexpr int kBaud = 2000000;  // 4.5 us a byte at nine bit-times

// Time is driven by hand: what the model says when the driver reports an empty queue on time,
// late, or with bytes left.
TEST(WirePacingTest, NextFrameWaitsForTheWireTheAdapterFifoAndTheGap) {
    WirePacing wire(kBaud, 300us, 256);
    const Clock::time_point t0{};
    wire.FrameStarted();
    wire.Sent(8192, t0);
    EXPECT_EQ(wire.WireEnd(), t0 + 36864us);
    EXPECT_EQ(wire.QueueCheckAt(), t0 + 36864us - 1152us) << "while the chip's FIFO holds the rest";

    // Empty on time: the rest of the FIFO leaves by the model's end, then the gap.
    EXPECT_TRUE(wire.QueueReported(0, wire.QueueCheckAt()));
    EXPECT_EQ(wire.NextFrameAt(), t0 + 36864us + 300us);
}

TEST(WirePacingTest, AQueueLeftOverOrALateLookMovesTheNextFrameOn) {
    WirePacing wire(kBaud, 300us, 256);
    const Clock::time_point t0{};
    wire.FrameStarted();
    wire.Sent(8192, t0);
    const Clock::time_point check = wire.QueueCheckAt();

    // The driver still holds 1000 bytes: the wire runs behind the model.
    EXPECT_FALSE(wire.QueueReported(1000, check));
    EXPECT_EQ(wire.WireEnd(), check + 4500us + 1152us);
    // Found empty only much later: a whole FIFO may have left just then.
    const Clock::time_point late = wire.WireEnd() + 10ms;
    EXPECT_TRUE(wire.QueueReported(0, late));
    EXPECT_EQ(wire.NextFrameAt(), late + 1152us + 300us);
}

struct HeldUpCheck {
    const char* name;
    std::size_t queued;
    bool empty;
    Clock::duration nextFrameAfterCheck;  // when empty
    Clock::duration wireEndAfterCheck;    // when bytes are left
};

// The thread that asks the driver may be held up on its way there and back (on a loaded machine
// for 0.8 ms): what the driver says holds from the moment its answer came, not from the look
// at the clock before the call, or the next frame starts while the FIFO filled meanwhile is
// still on the wire.
TEST(WirePacingTest, AQueueCheckCountsFromWhenTheAnswerCame) {
    constexpr auto kHeldUp = 800us;
    const HeldUpCheck cases[] = {
        {"empty", 0, true, kHeldUp + 1152us + 300us, {}},
        {"1000 bytes left", 1000, false, {}, kHeldUp + 4500us + 1152us},
    };
    for (const HeldUpCheck& c : cases) {
        SCOPED_TRACE(c.name);
        WirePacing wire(kBaud, 300us, 256);
        Clock::time_point now{};
        wire.FrameStarted();
        wire.Sent(8192, now);
        const Clock::time_point check = wire.QueueCheckAt();
        now = check;
        const bool empty = wire.CheckQueue(
            [&] {
                now += kHeldUp;
                return c.queued;
            },
            [&] { return now; });
        EXPECT_EQ(empty, c.empty);
        if (c.empty) {
            EXPECT_EQ(wire.NextFrameAt(), check + c.nextFrameAfterCheck);
        } else {
            EXPECT_EQ(wire.WireEnd(), check + c.wireEndAfterCheck);
        }
    }
}

TEST(WirePacingTest, TheFifoAllowanceIsNeverMoreThanTheFrameAndBytesFollowEachOther) {
    WirePacing wire(kBaud, 50us, 256);
    const Clock::time_point t0{};
    wire.FrameStarted();
    wire.Sent(24, t0);  // a frame of three LEDs is shorter than the FIFO
    wire.Sent(24, t0);  // written in two pieces, the second queues behind the first
    EXPECT_EQ(wire.WireEnd(), t0 + 216us);
    EXPECT_EQ(wire.QueueCheckAt(), t0) << "the whole frame may sit in the chip";
    EXPECT_TRUE(wire.QueueReported(0, t0 + 1us));
    EXPECT_EQ(wire.NextFrameAt(), t0 + 1us + 216us + 50us) << "all of it may still be in the chip";

    // A piece written after the line went idle starts when it is written.
    wire.FrameStarted();
    wire.Sent(10, t0 + 1s);
    EXPECT_EQ(wire.WireEnd(), t0 + 1s + 45us);
}

}  // namespace
