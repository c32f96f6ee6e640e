#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/Eventually.h"
#include "support/WireSpeedPort.h"

namespace {

using namespace std::chrono_literals;

// The port's own facts against writes whose timing is known: it never takes bytes faster than
// the line's rate, a block written at once leaves without a pause, and a pause between two
// blocks is found where it was.
TEST(WireSpeedPortTest, DrainsAtTheLineRateAndFindsThePauseBetweenTwoBlocks) {
    constexpr int kBaud = 200000;  // 45 us a byte
    WireSpeedPort port(kBaud);
    const int slave = open(port.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const std::vector<std::uint8_t> block(2000, 0x5a);  // 90 ms on the line

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(write(slave, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    ASSERT_TRUE(Eventually([&] { return port.ByteCount() == block.size(); }));
    const auto drained = std::chrono::steady_clock::now() - start;
    // All but the FIFO's worth must have waited for the line.
    EXPECT_GE(drained, (block.size() - 256) * 45us);

    std::this_thread::sleep_for(40ms);  // the writer pauses
    ASSERT_EQ(write(slave, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    ASSERT_TRUE(Eventually([&] { return port.ByteCount() == 2 * block.size(); }));
    close(slave);

    const std::vector<WireSpeedPort::Idle> idles = port.Idles();
    ASSERT_EQ(idles.size(), 1u) << "one pause, between the blocks";
    EXPECT_EQ(idles[0].atByte, block.size());
    // 40 ms less the FIFO's 11.5 ms still on the line when the last byte was taken.
    EXPECT_GE(idles[0].length, 20ms);
    EXPECT_EQ(port.Bytes(), std::vector<std::uint8_t>(2 * block.size(), 0x5a));
}

}  // namespace
