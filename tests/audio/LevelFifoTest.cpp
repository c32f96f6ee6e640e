/*
 * Tests LevelFifo, a bounded queue of left/right level pairs. Pop on an empty queue returns false
 * and leaves its outputs untouched. Push refuses a new pair once 63 are held. Pairs come out in
 * the order they went in, including after the storage has wrapped around many times.
 */
#include <gtest/gtest.h>

#include "audio/LevelFifo.h"

namespace {

TEST(LevelFifoTest, EmptyQueueLeavesTheOutputsAlone) {
    LevelFifo fifo;
    float left = 7.0f;
    float right = 8.0f;
    EXPECT_FALSE(fifo.Pop(left, right));
    EXPECT_EQ(left, 7.0f);
    EXPECT_EQ(right, 8.0f);
}

// Once the queue holds 63 pairs, the 64th is refused. A refused push is lost rather than
// overwriting an older pair.
TEST(LevelFifoTest, HoldsSixtyThreePairsThenDrops) {
    LevelFifo fifo;
    for (int i = 0; i < 63; ++i) ASSERT_TRUE(fifo.Push(static_cast<float>(i), -i)) << i;
    EXPECT_FALSE(fifo.Push(100.0f, 100.0f));

    float left;
    float right;
    ASSERT_TRUE(fifo.Pop(left, right));
    EXPECT_EQ(left, 0.0f);
    EXPECT_TRUE(fifo.Push(63.0f, -63.0f));  // one slot freed, one more fits
    EXPECT_FALSE(fifo.Push(100.0f, 100.0f));

    // The dropped pairs are gone; the rest come out in order.
    for (int i = 1; i <= 63; ++i) {
        ASSERT_TRUE(fifo.Pop(left, right));
        EXPECT_EQ(left, static_cast<float>(i));
        EXPECT_EQ(right, static_cast<float>(-i));
    }
    EXPECT_FALSE(fifo.Pop(left, right));
}

// 50 rounds of 40 pushes make 2000 pairs, far more than the capacity. Each round drains the queue
// completely, so the read and write positions wrap around many times.
TEST(LevelFifoTest, KeepsOrderAcrossManyWrapArounds) {
    LevelFifo fifo;
    int pushed = 0;
    int popped = 0;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 40; ++i, ++pushed) ASSERT_TRUE(fifo.Push(pushed, pushed * 2.0f));
        float left;
        float right;
        while (fifo.Pop(left, right)) {
            ASSERT_EQ(left, static_cast<float>(popped));
            ASSERT_EQ(right, popped * 2.0f);
            ++popped;
        }
    }
    EXPECT_EQ(popped, pushed);
}

}  // namespace
