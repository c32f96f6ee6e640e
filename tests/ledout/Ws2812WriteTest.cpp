/*
 * Drives Ws2812Write over a pseudo-terminal pair and decodes what its master side receives. The
 * fixture opens the slave at 2 Mbit/s before each test and closes it after; frames that may exceed
 * the pseudo-terminal's buffer are captured by a reader thread. The tests cover frame sizes up to
 * the limit, back-to-back frames, refused frames and their log lines, an unplugged adapter, and
 * how a lasting cause is logged once and its repeats counted.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ledout/SerialPort.h"
#include "ledout/Ws2812.h"
#include "support/LogCapture.h"
#include "support/PtyPair.h"
#include "support/Ws2812LineDecoder.h"

namespace {

constexpr int kBaud = 2000000;

// A frame whose LEDs all differ, so that a lost, doubled or reordered LED shows.
std::vector<Ws2812Color> DistinctFrame(std::size_t count) {
    std::vector<Ws2812Color> frame(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Red and green are the low and high byte of i, so LEDs differ for any count below 65536;
        // for i = 300 the LED is {44, 1, 103}, blue being 11111 mod 256.
        frame[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                    static_cast<std::uint8_t>(i * 37 + 11)};
    }
    return frame;
}

struct WriteOutcome {
    LedResult result;
    std::vector<std::uint8_t> bytes;
};

// The master is read while writing: a frame can be larger than what a pseudo-terminal buffers.
WriteOutcome WriteAndCapture(SerialPort& port, const PtyPair& pty,
                             const std::vector<Ws2812Color>& frame) {
    std::vector<std::uint8_t> bytes;
    // The lambda fills bytes by reference; it is read only after join, so the two threads never
    // touch it at once.
    std::thread reader([&] { bytes = pty.Read(frame.size() * kWs2812BytesPerLed); });
    const LedResult result = Ws2812Write(port, frame);
    reader.join();
    return {result, bytes};
}

class Ws2812WriteTest : public ::testing::Test {
protected:
    // An ASSERT failing in SetUp stops the test before its body runs.
    void SetUp() override { ASSERT_EQ(port_.Open(pty_.SlavePath(), kBaud), LedResult::kOk); }
    void TearDown() override { port_.Close(); }

    PtyPair pty_;
    LogCapture log_;
    SerialPort port_;
};

class Ws2812FrameSizeTest : public Ws2812WriteTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(Ws2812FrameSizeTest, FrameArrivesAsEightBytesPerLedFirstLedFirst) {
    const std::vector<Ws2812Color> frame = DistinctFrame(GetParam());

    const WriteOutcome outcome = WriteAndCapture(port_, pty_, frame);

    EXPECT_EQ(outcome.result, LedResult::kOk);
    ASSERT_EQ(outcome.bytes.size(), frame.size() * kWs2812BytesPerLed);
    const Ws2812DecodeResult decoded = DecodeWs2812Line(outcome.bytes);
    EXPECT_EQ(decoded.error, "");
    // Comparing with == keeps a failure from printing every colour of a maximum-size frame.
    EXPECT_TRUE(decoded.leds == frame) << "the strip does not show the frame";
    EXPECT_TRUE(pty_.ReadUntilQuiet().empty()) << "nothing may follow the frame";
    EXPECT_TRUE(log_.Lines().empty());
    EXPECT_TRUE(port_.IsOpen());
}

// One LED, two LEDs, and the largest frame the writer accepts.
INSTANTIATE_TEST_SUITE_P(LedCounts, Ws2812FrameSizeTest,
                         ::testing::Values(std::size_t{1}, std::size_t{2}, kWs2812MaxLeds));

TEST_F(Ws2812WriteTest, ConsecutiveFramesFollowEachOtherWithNothingBetween) {
    const std::vector<Ws2812Color> first = {{255, 0, 0}, {0, 255, 0}};
    const std::vector<Ws2812Color> second = {{0, 0, 255}, {1, 2, 3}};

    EXPECT_EQ(Ws2812Write(port_, first), LedResult::kOk);
    EXPECT_EQ(Ws2812Write(port_, second), LedResult::kOk);

    // Both frames are read as one stream, so any byte between them would break the decode or the
    // count.
    const Ws2812DecodeResult decoded = DecodeWs2812Line(pty_.Read(4 * kWs2812BytesPerLed));
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.leds,
              (std::vector<Ws2812Color>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {1, 2, 3}}));
    EXPECT_TRUE(pty_.ReadUntilQuiet().empty());
}

struct RefusedWrite {
    const char* name;
    bool portOpen;
    std::size_t ledCount;
    LedResult result;
    const char* logLine;
};

// The checks run in a fixed order: a closed port is reported before the size of the frame.
const RefusedWrite kRefusedWrites[] = {
    {"closed, one LED", false, 1, LedResult::kNotWritten,
     "WS2812: Cannot write: serial port is not opened\n"},
    {"closed, empty", false, 0, LedResult::kNotWritten,
     "WS2812: Cannot write: serial port is not opened\n"},
    {"closed, too many", false, kWs2812MaxLeds + 1, LedResult::kNotWritten,
     "WS2812: Cannot write: serial port is not opened\n"},
    {"open, too many", true, kWs2812MaxLeds + 1, LedResult::kNotWritten,
     "WS2812: Cannot write: number of LEDs exceeds limit\n"},
    {"open, empty", true, 0, LedResult::kOk, "WS2812: Nothing to write, number of LEDs = 0\n"},
};

TEST_F(Ws2812WriteTest, RefusedFramesLogTheCauseAndLeaveThePortAsItWas) {
    for (const RefusedWrite& refused : kRefusedWrites) {
        SCOPED_TRACE(refused.name);
        // Reopened every pass, since a closed case leaves the port closed; opening anew also ends
        // any lasting cause, so each case logs its own line rather than a repeat count.
        ASSERT_EQ(port_.Open(pty_.SlavePath(), kBaud), LedResult::kOk);
        if (!refused.portOpen) port_.Close();
        // A refused write must neither close nor reopen the port, so its handle must not change.
        const ComPort::Handle before = port_.NativeHandle();
        log_.Clear();

        EXPECT_EQ(Ws2812Write(port_, DistinctFrame(refused.ledCount)), refused.result);

        EXPECT_EQ(log_.Lines(), std::vector<std::string>{refused.logLine});
        EXPECT_EQ(port_.NativeHandle(), before);
        EXPECT_TRUE(pty_.ReadUntilQuiet().empty()) << "nothing may be written";
    }
}

TEST_F(Ws2812WriteTest, PortStaysUsableAfterARefusedFrame) {
    EXPECT_EQ(Ws2812Write(port_, DistinctFrame(kWs2812MaxLeds + 1)), LedResult::kNotWritten);
    const WriteOutcome outcome = WriteAndCapture(port_, pty_, {{9, 8, 7}});
    EXPECT_EQ(outcome.result, LedResult::kOk);
    EXPECT_EQ(DecodeWs2812Line(outcome.bytes).leds, (std::vector<Ws2812Color>{{9, 8, 7}}));
}

TEST_F(Ws2812WriteTest, UnpluggedAdapterClosesThePortUntilItIsOpenedAgain) {
    // Closing the master makes writes to the slave descriptor the port holds fail, as an unplugged
    // adapter does.
    pty_.CloseMaster();

    EXPECT_EQ(Ws2812Write(port_, {{1, 2, 3}}), LedResult::kNotWritten);
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{"WS2812: UART write failed, closing port\n"});
    EXPECT_FALSE(port_.IsOpen());

    log_.Clear();
    // Once closed, the port stays closed: the next write is refused before any attempt to write.
    EXPECT_EQ(Ws2812Write(port_, {{1, 2, 3}}), LedResult::kNotWritten);
    EXPECT_EQ(log_.Lines(),
              std::vector<std::string>{"WS2812: Cannot write: serial port is not opened\n"});

    PtyPair pluggedIn;
    ASSERT_EQ(port_.Open(pluggedIn.SlavePath(), kBaud), LedResult::kOk);
    const WriteOutcome outcome = WriteAndCapture(port_, pluggedIn, {{1, 2, 3}});
    EXPECT_EQ(outcome.result, LedResult::kOk);
    EXPECT_EQ(DecodeWs2812Line(outcome.bytes).leds, (std::vector<Ws2812Color>{{1, 2, 3}}));
}

// Pages write on every tick, so a cause that lasts would be logged dozens of times a second:
// it is logged when it begins, and its repeats are counted in one line when it ends, be it by
// another cause, a frame that is written, or the port opened anew.
TEST_F(Ws2812WriteTest, ALastingCauseIsLoggedOnceAndItsRepeatsCountedWhenItEnds) {
    const std::string nothing = "WS2812: Nothing to write, number of LEDs = 0\n";
    const std::string tooMany = "WS2812: Cannot write: number of LEDs exceeds limit\n";
    const std::string closed = "WS2812: Cannot write: serial port is not opened\n";
    // 66 writes of an empty frame: the first one logs, the other 65 are only counted.
    for (int tick = 0; tick < 66; ++tick) EXPECT_EQ(Ws2812Write(port_, {}), LedResult::kOk);
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{nothing});

    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(Ws2812Write(port_, DistinctFrame(kWs2812MaxLeds + 1)), LedResult::kNotWritten);
    // A written frame ends the too-many cause, so its 2 repeats are counted in one line.
    EXPECT_EQ(WriteAndCapture(port_, pty_, {{1, 2, 3}}).result, LedResult::kOk);
    // A new empty write starts the nothing cause afresh and logs its line again.
    EXPECT_EQ(Ws2812Write(port_, {}), LedResult::kOk);
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                                nothing, "WS2812: Last message repeated 65 times\n", tooMany,
                                "WS2812: Last message repeated 2 times\n", nothing}));

    log_.Clear();
    port_.Close();
    // Ten refusals on the closed port give one line and nine counted repeats, the count written
    // once the port is opened again on the next line.
    for (int tick = 0; tick < 10; ++tick)
        EXPECT_EQ(Ws2812Write(port_, {{1, 2, 3}}), LedResult::kNotWritten);
    ASSERT_EQ(port_.Open(pty_.SlavePath(), kBaud), LedResult::kOk);
    EXPECT_EQ(Ws2812Write(port_, {}), LedResult::kOk);
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                                closed, "WS2812: Last message repeated 9 times\n", nothing}));
}

}  // namespace
