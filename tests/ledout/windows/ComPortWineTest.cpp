// The Windows serial port on COM7, a pseudo-terminal whose master side pty-host holds: the line
// settings as the kernel sees them, the bytes as they leave the port, and the failures.

#include "PtyHostClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Ws2812Color.h"
#include "ledout/ComPort.h"
#include "ledout/PortIo.h"
#include "ledout/Ws2812.h"
#include "support/LogCapture.h"
#include "support/Ws2812LineDecoder.h"

namespace {

using namespace std::chrono_literals;

const std::string kPath = "\\\\.\\COM7";
const std::string kLink = "com7";
constexpr int kBaud = 2000000;

// Waits, with a deadline, until the port's write in flight has ended.
ComPort::PortWaiter::Outcome WaitForRoom(ComPort::Handle port) {
    ComPort::PortWaiter waiter;
    const auto deadline = ComPort::PortWaiter::Clock::now() + 10s;
    ComPort::PortWaiter::Outcome outcome;
    do {
        outcome = waiter.Wait(port, deadline);
    } while (outcome == ComPort::PortWaiter::Outcome::kWoken);
    return outcome;
}

// A pseudo-terminal keeps 8 data bits whatever it is asked, and refuses (EINVAL) a request
// that would change nothing else, which is what an open sends to a line an earlier open set up
// already. A real UART takes 7 data bits; here every open starts from a cooked line.
class ComPortWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_.Plug(kLink);
        host_.Cook(kLink);
    }
    void TearDown() override { ComPort::Close(port_); }

    PtyHostClient host_;
    LogCapture log_;
    ComPort::Handle port_ = ComPort::kInvalidHandle;
};

// The kernel forces 8 data bits and no parity on every pseudo-terminal whatever it is asked
// (the 7 data bits the open asks for go out in the request, but cannot be read back there), so
// the data bits are left unchecked; rate, stop bits and flow control show.
TEST_F(ComPortWineTest, OpenSetsTheRateOneStopBitAndNoFlowControl) {
    for (const int baud : {2000000, 115200, 9600}) {
        SCOPED_TRACE(baud);
        host_.Cook(kLink);
        ComPort::OpenReport report;
        ASSERT_EQ(ComPort::Open(log_.Log(), port_, kPath, baud, &report), LedResult::kOk);
        ASSERT_NE(port_, ComPort::kInvalidHandle);

        const PtyHostClient::Line line = host_.Settings(kLink);
        EXPECT_EQ(line.baud, static_cast<unsigned>(baud));
        EXPECT_FALSE(line.parity);
        EXPECT_FALSE(line.twoStopBits);
        EXPECT_FALSE(line.hardwareFlow);
        EXPECT_FALSE(line.softwareFlow);
        EXPECT_EQ(report.deviceBaud, baud);
        EXPECT_EQ(report.failure, "");
        EXPECT_TRUE(log_.Lines().empty());
        ComPort::Close(port_);
    }
}

// A rate the kernel refuses is taken by the driver without complaint, and the line keeps
// running at another: only the read-back tells, and it is said.
TEST_F(ComPortWineTest, RateTheDeviceDoesNotRunAtIsReported) {
    ComPort::OpenReport report;
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, kPath, 1234567, &report), LedResult::kOk);

    const unsigned running = host_.Settings(kLink).baud;
    EXPECT_NE(running, 1234567u);
    EXPECT_EQ(report.deviceBaud, static_cast<int>(running));
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{kPath + " runs at " + std::to_string(running) +
                                                     " bps, not the 1234567 bps asked for\n"});
}

TEST_F(ComPortWineTest, BytesLeaveUnchangedAndDecodeToTheColours) {
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, kPath, kBaud), LedResult::kOk);
    const Ws2812Frame colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {1, 2, 3}, {0, 0, 0}};
    std::vector<std::uint8_t> bytes(colours.size() * kWs2812BytesPerLed);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        Ws2812EncodeLed(colours[i].r, colours[i].g, colours[i].b, &bytes[i * kWs2812BytesPerLed]);
    }
    // Bytes a cooked terminal would translate, swallow or act upon go out as they are too.
    const std::vector<std::uint8_t> control = {'\n', '\r', 0x03, 0x11, 0x13, 0x7F, 0x00, 0xFF};

    for (const auto& block : {bytes, control}) {
        const ComPort::WriteSomeResult step = ComPort::WriteSome(port_, block.data(), block.size());
        EXPECT_FALSE(step.failed);
        EXPECT_EQ(step.written, block.size());
        EXPECT_EQ(host_.Read(kLink, block.size()), block);
        EXPECT_EQ(WaitForRoom(port_), ComPort::PortWaiter::Outcome::kRoom);
    }
    EXPECT_TRUE(host_.Read(kLink, 1, 100).empty()) << "nothing more";

    const Ws2812DecodeResult decoded = DecodeWs2812Line(bytes);
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.leds, colours);
}

struct FailedOpen {
    const char* what;
    std::string path;
    int baud;
    std::vector<std::string> log;
};

// Each says why after "COM port open failed", and leaves the port closed.
TEST_F(ComPortWineTest, FailedOpenSaysWhy) {
    const std::string missing = "missing: no such device (is the adapter plugged in?)";
    const std::string noRate = "baud rate 0 is not valid, it must be above 0";
    const std::string negative = "baud rate -9600 is not valid, it must be above 0";
    const FailedOpen cases[] = {
        {"no such port",
         "\\\\.\\COM31",
         kBaud,
         {"COM port open failed\n", "\\\\.\\COM31: " + missing + "\n"}},
        {"the null device",
         "\\\\.\\NUL",
         kBaud,
         {"COM port open failed\n", "\\\\.\\NUL is not a serial port\n"}},
        {"a file",
         "C:\\windows\\win.ini",
         kBaud,
         {"COM port open failed\n", "C:\\windows\\win.ini is not a serial port\n"}},
        {"no rate", kPath, 0, {"COM port open failed\n", kPath + ": " + noRate + "\n"}},
        {"negative rate", kPath, -9600, {"COM port open failed\n", kPath + ": " + negative + "\n"}},
    };
    for (const FailedOpen& c : cases) {
        SCOPED_TRACE(c.what);
        log_.Clear();
        host_.Cook(kLink);
        ASSERT_EQ(ComPort::Open(log_.Log(), port_, kPath, 115200), LedResult::kOk);
        EXPECT_EQ(ComPort::Open(log_.Log(), port_, c.path, c.baud), LedResult::kOpenFailed);
        EXPECT_EQ(port_, ComPort::kInvalidHandle);
        EXPECT_EQ(log_.Lines(), c.log);
    }
    // A refused rate never reached the device.
    EXPECT_EQ(host_.Settings(kLink).baud, 115200u);
}

// Pulled out: the next write fails, as EIO does on Linux, and the port still closes cleanly.
TEST_F(ComPortWineTest, WriteToAnUnpluggedAdapterFails) {
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, kPath, kBaud), LedResult::kOk);
    host_.Unplug(kLink);
    const std::uint8_t bytes[8] = {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB};

    ComPort::WriteSomeResult step = ComPort::WriteSome(port_, bytes, sizeof bytes);
    // A write the driver took before it noticed fails when it ends.
    if (!step.failed) {
        EXPECT_EQ(WaitForRoom(port_), ComPort::PortWaiter::Outcome::kHangUp);
        step = ComPort::WriteSome(port_, bytes, sizeof bytes);
    }
    EXPECT_TRUE(step.failed);
    EXPECT_FALSE(ComPort::QueuedOutput(port_).has_value());
    ComPort::Close(port_);
    EXPECT_EQ(port_, ComPort::kInvalidHandle);
    EXPECT_TRUE(ComPort::WriteSome(port_, bytes, sizeof bytes).failed);
}

}  // namespace
