#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "ledout/ComPort.h"

// The non-blocking port calls the output engine's thread is built from. None of them waits on
// the device except PortWaiter::Wait, which a wake-up from another thread ends at once.
namespace ComPort {

struct WriteSomeResult {
    std::size_t written = 0;  // bytes the driver took
    bool failed = false;      // the device is gone or refused the write (EIO, hang-up; on
                              // Windows any failed or cut write)
};

// Hands the driver as many bytes as it takes now, without waiting for room.
WriteSomeResult WriteSome(Handle port, const void* bytes, std::size_t count);

// The bytes the driver still holds for the line (TIOCOUTQ, or ClearCommError's cbOutQue);
// nothing when it cannot tell.
std::optional<std::size_t> QueuedOutput(Handle port);

// Throws away what the driver holds in both directions, so that a close never waits for the
// kernel's closing wait on bytes a stalled adapter will not take.
void DiscardQueued(Handle port);

// Sleeps until the port has room for more bytes, a deadline, or a wake-up from another thread.
class PortWaiter {
public:
    using Clock = std::chrono::steady_clock;
    enum class Outcome { kRoom, kHangUp, kWoken, kDeadline };

    PortWaiter();
    ~PortWaiter();
    PortWaiter(const PortWaiter&) = delete;
    PortWaiter& operator=(const PortWaiter&) = delete;

    // Any thread: ends the current or the next Wait.
    void Wake();
    // `port` kInvalidHandle waits for the deadline or a wake-up only. Precise to microseconds,
    // which the gap between frames needs.
    Outcome Wait(Handle port, Clock::time_point deadline);

private:
    int wakeFd_ = -1;
};

}  // namespace ComPort
