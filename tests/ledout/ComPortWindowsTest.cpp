// The Windows serial port's parts that need no device: names, refused rates, error texts, and
// the output engine's waiter without a port. The port on a device: tests/ledout/windows.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ledout/ComPort.h"
#include "ledout/PortIo.h"
#include "support/LogCapture.h"

namespace {

TEST(WindowsComPort, NamesLieInTheDeviceNamespace) {
    EXPECT_EQ(ComPort::DevicePath("COM10"), "\\\\.\\COM10");
    EXPECT_EQ(ComPort::DevicePath("COM3"), "\\\\.\\COM3");
    EXPECT_EQ(ComPort::DevicePath("\\\\.\\COM4"), "\\\\.\\COM4");
}

// A rate of 0 or less is refused before any device is looked at.
TEST(WindowsComPort, BaudRateOfZeroOrLessIsRefusedWithTheReason) {
    for (const int baud : {0, -2000000}) {
        LogCapture log;
        ComPort::Handle port = ComPort::kInvalidHandle;
        ComPort::OpenReport report;
        EXPECT_EQ(ComPort::Open(log.Log(), port, "\\\\.\\COM5", baud, &report),
                  LedResult::kOpenFailed);
        EXPECT_EQ(port, ComPort::kInvalidHandle);
        const std::string why =
            "baud rate " + std::to_string(baud) + " is not valid, it must be above 0";
        EXPECT_EQ(report.failure, why);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"COM port open failed\n",
                                                         "\\\\.\\COM5: " + why + "\n"}));
    }
}

// The words for the errors an open of a COM port gives in practice; anything else is the
// system's own text, without the full stop and line end Windows puts after it.
TEST(WindowsComPort, OpenErrorTextSaysWhyInPlainWords) {
    const std::string busy = "busy: another program has it open";
    const std::string missing = "missing: no such device (is the adapter plugged in?)";
    const struct {
        DWORD error;
        std::string text;
    } cases[] = {
        {ERROR_ACCESS_DENIED, busy},     {ERROR_SHARING_VIOLATION, busy},
        {ERROR_FILE_NOT_FOUND, missing}, {ERROR_PATH_NOT_FOUND, missing},
        {ERROR_DEV_NOT_EXIST, missing},  {ERROR_DEVICE_REMOVED, missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComPort::OpenErrorText(static_cast<int>(c.error)), c.text) << c.error;
    }
    const std::string other = ComPort::OpenErrorText(ERROR_GEN_FAILURE);
    EXPECT_FALSE(other.empty());
    EXPECT_EQ(other.find_first_of(".\r\n"), std::string::npos) << other;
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
