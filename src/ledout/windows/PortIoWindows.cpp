#include <windows.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "ledout/PortIo.h"
#include "ledout/windows/WindowsPort.h"

// The engine's port calls on an overlapped serial handle (see WindowsPort.h). A write hands
// the driver a whole block and returns; until that write ends the port has no room, which is
// what PortWaiter::Wait waits for, as it waits for POLLOUT on Linux. One block per frame keeps
// the frame in one piece on the wire: writes queued one after another could leave a gap in
// the middle of a frame while the next is being issued, and the strip would latch half a frame.
namespace ComPort {

namespace {

// The wake-up event lives in the waiter's int: Windows keeps handle values within 32 bits so
// that they can pass between 32-bit and 64-bit code (HandleToLong / LongToHandle).
HANDLE EventOf(int value) {
    return LongToHandle(value);
}

DWORD TimeoutUntil(PortWaiter::Clock::time_point deadline) {
    if (deadline == PortWaiter::Clock::time_point::max()) return INFINITE;
    const auto left = deadline - PortWaiter::Clock::now();
    // Rounded up, so that the wait never ends before the deadline; the deadline is looked at
    // again afterwards.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(ms, INFINITE - 1));
}

}  // namespace

WriteState CollectWrite(WindowsPort& port) {
    if (!port.inFlight) return WriteState::kIdle;
    DWORD written = 0;
    if (!GetOverlappedResult(port.device, &port.write, &written, FALSE)) {
        if (GetLastError() == ERROR_IO_INCOMPLETE) return WriteState::kPending;
        port.inFlight = false;
        return WriteState::kFailed;
    }
    port.inFlight = false;
    // Fewer bytes than asked: the write time-out expired and the rest of the frame is lost.
    return written == port.writing.size() ? WriteState::kIdle : WriteState::kFailed;
}

// A write that failed (an unplugged adapter answers with ERROR_NOT_READY, ERROR_BAD_COMMAND,
// ERROR_ACCESS_DENIED, ERROR_OPERATION_ABORTED, ERROR_DEVICE_REMOVED... depending on the
// driver) or ended short is the end of the port, whatever the code: the engine closes it and
// opens it again later, as it does for EIO or a hang-up on Linux.
WriteSomeResult WriteSome(Handle port, const void* bytes, std::size_t count) {
    if (port == kInvalidHandle) return {0, true};
    switch (CollectWrite(*port)) {
        case WriteState::kPending:
            return {0, false};
        case WriteState::kFailed:
            return {0, true};
        case WriteState::kIdle:
            break;
    }
    if (count == 0) return {};
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    const std::size_t block = std::min<std::size_t>(count, MAXDWORD);
    port->writing.assign(first, first + block);
    port->write.Offset = 0;
    port->write.OffsetHigh = 0;
    if (!WriteFile(port->device, port->writing.data(), static_cast<DWORD>(block), nullptr,
                   &port->write) &&
        GetLastError() != ERROR_IO_PENDING) {
        return {0, true};
    }
    // Taken, whether it ended at once or is on its way: the driver holds the bytes now.
    port->inFlight = true;
    return {block, false};
}

std::optional<std::size_t> QueuedOutput(Handle port) {
    if (port == kInvalidHandle) return std::nullopt;
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port->device, &errors, &status)) return std::nullopt;
    return static_cast<std::size_t>(status.cbOutQue);
}

void DiscardQueued(Handle port) {
    if (port == kInvalidHandle) return;
    PurgeComm(port->device, PURGE_TXABORT | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_RXCLEAR);
}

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

// With a port: room is the end of the write in flight (at once when there is none); a write
// that failed is the port's hang-up.
PortWaiter::Outcome PortWaiter::Wait(Handle port, Clock::time_point deadline) {
    HANDLE events[2] = {EventOf(wakeFd_), nullptr};
    DWORD count = 1;
    if (port != kInvalidHandle) {
        if (!port->inFlight) {
            return WaitForSingleObject(events[0], 0) == WAIT_OBJECT_0 ? Outcome::kWoken
                                                                      : Outcome::kRoom;
        }
        events[1] = port->write.hEvent;
        count = 2;
    }
    switch (WaitForMultipleObjects(count, events, FALSE, TimeoutUntil(deadline))) {
        case WAIT_OBJECT_0:
            return Outcome::kWoken;
        case WAIT_OBJECT_0 + 1:
            switch (CollectWrite(*port)) {
                case WriteState::kFailed:
                    return Outcome::kHangUp;
                case WriteState::kIdle:
                    return Outcome::kRoom;
                case WriteState::kPending:
                    return Outcome::kWoken;  // the caller looks at its state and the clock again
            }
            return Outcome::kWoken;
        case WAIT_TIMEOUT:
            return Clock::now() >= deadline ? Outcome::kDeadline : Outcome::kWoken;
        default:
            return Outcome::kWoken;  // the caller looks at its state and the clock again
    }
}

}  // namespace ComPort
