#include <windows.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "ledout/PortIo.h"

// No port ever opens here yet (ComPortWindows.cpp), so the port calls only answer for a closed
// port; the waiter is complete, since the output engine's thread waits on it with or without
// a port.
namespace ComPort {

namespace {

// The wake-up event lives in the waiter's int: Windows keeps handle values within 32 bits so
// that they can pass between 32-bit and 64-bit code (HandleToLong / LongToHandle).
HANDLE EventOf(int value) {
    return LongToHandle(value);
}

}  // namespace

WriteSomeResult WriteSome(Handle, const void*, std::size_t) {
    return {0, true};
}

std::optional<std::size_t> QueuedOutput(Handle) {
    return std::nullopt;
}

void DiscardQueued(Handle) {}

PortWaiter::PortWaiter() {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset
    if (event == nullptr) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateEvent");
    }
    wakeFd_ = HandleToLong(event);
}

PortWaiter::~PortWaiter() {
    CloseHandle(EventOf(wakeFd_));
}

void PortWaiter::Wake() {
    SetEvent(EventOf(wakeFd_));
}

// The wait is in whole milliseconds, rounded up so that it never ends before the deadline; the
// deadline is looked at again afterwards.
PortWaiter::Outcome PortWaiter::Wait(Handle, Clock::time_point deadline) {
    DWORD timeout = INFINITE;
    if (deadline != Clock::time_point::max()) {
        const auto left = deadline - Clock::now();
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        timeout = ms <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(ms, INFINITE - 1));
    }
    switch (WaitForSingleObject(EventOf(wakeFd_), timeout)) {
        case WAIT_OBJECT_0:
            return Outcome::kWoken;
        case WAIT_TIMEOUT:
            return Clock::now() >= deadline ? Outcome::kDeadline : Outcome::kWoken;
        default:
            return Outcome::kWoken;  // the caller looks at its state and the clock again
    }
}

}  // namespace ComPort
