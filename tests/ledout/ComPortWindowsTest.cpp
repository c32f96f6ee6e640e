// The serial port on Windows until it is driven there: every open fails and says why, and the
// output engine's waiter works without a port.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ledout/ComPort.h"
#include "ledout/PortIo.h"
#include "ledout/PortList.h"
#include "support/LogCapture.h"

namespace {

TEST(WindowsComPort, NamesLieInTheDeviceNamespace) {
    EXPECT_EQ(ComPort::DevicePath("COM10"), "\\\\.\\COM10");
    EXPECT_EQ(ComPort::DevicePath("COM3"), "\\\\.\\COM3");
    EXPECT_EQ(ComPort::DevicePath("\\\\.\\COM4"), "\\\\.\\COM4");
}

TEST(WindowsComPort, OpenFailsAndSaysWhy) {
    const struct {
        int baud;
        std::string failure;
    } cases[] = {
        {2000000, "serial ports are not supported on Windows yet"},
        {0, "baud rate 0 is not valid, it must be above 0"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        ComPort::Handle port = ComPort::kInvalidHandle;
        ComPort::OpenReport report;
        EXPECT_EQ(ComPort::Open(port, "\\\\.\\COM5", c.baud, &report), LedResult::kOpenFailed);
        EXPECT_EQ(port, ComPort::kInvalidHandle);
        EXPECT_EQ(report.failure, c.failure);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"COM port open failed\n",
                                                         "\\\\.\\COM5: " + c.failure + "\n"}));
    }
}

// An empty list that admits it was not read, rather than a machine without ports.
TEST(WindowsComPort, PortListIsNotReadYet) {
    comPorts.push_back({"COM1", "", ""});
    EXPECT_EQ(ComPort::EnumeratePorts(), ComPort::PortListResult::kCannotRead);
    EXPECT_TRUE(comPorts.empty());
}

TEST(WindowsPortWaiter, EndsAtAPastDeadlineOrAWakeUp) {
    ComPort::PortWaiter waiter;
    const auto now = ComPort::PortWaiter::Clock::now();
    EXPECT_EQ(waiter.Wait(ComPort::kInvalidHandle, now - std::chrono::seconds(1)),
              ComPort::PortWaiter::Outcome::kDeadline);

    // A wake-up given before the wait ends it at once, and is used up by it.
    waiter.Wake();
    EXPECT_EQ(waiter.Wait(ComPort::kInvalidHandle, ComPort::PortWaiter::Clock::time_point::max()),
              ComPort::PortWaiter::Outcome::kWoken);
    EXPECT_EQ(waiter.Wait(ComPort::kInvalidHandle, now), ComPort::PortWaiter::Outcome::kDeadline);

    // From another thread, while the wait runs.
    std::thread waker([&waiter] { waiter.Wake(); });
    EXPECT_EQ(waiter.Wait(ComPort::kInvalidHandle, ComPort::PortWaiter::Clock::time_point::max()),
              ComPort::PortWaiter::Outcome::kWoken);
    waker.join();
}

// The deadline is never cut short by rounding to whole milliseconds.
TEST(WindowsPortWaiter, NeverEndsBeforeTheDeadline) {
    ComPort::PortWaiter waiter;
    for (const auto wait : {std::chrono::microseconds(300), std::chrono::microseconds(1700)}) {
        const auto deadline = ComPort::PortWaiter::Clock::now() + wait;
        ComPort::PortWaiter::Outcome outcome;
        do {
            outcome = waiter.Wait(ComPort::kInvalidHandle, deadline);
        } while (outcome == ComPort::PortWaiter::Outcome::kWoken);
        EXPECT_EQ(outcome, ComPort::PortWaiter::Outcome::kDeadline);
        EXPECT_GE(ComPort::PortWaiter::Clock::now(), deadline);
    }
}

}  // namespace
