/*
 * Linux side of port I/O: non-blocking writes that take whatever the driver accepts, a query of
 * bytes the driver still holds, a flush, and a waiter that sleeps until the port has room, a
 * deadline passes or another thread wakes it. The waiter puts an eventfd and the port's descriptor
 * into one ppoll. Wake adds to the eventfd and Wait drains it, so a wake raised before Wait starts
 * is not lost.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "ledout/PortIo.h"

namespace ComPort {

// Keeps writing until every byte is taken. EAGAIN means the driver's buffer is full, so the
// partial count comes back without failure; a zero return or any other error sets failed.
WriteSomeResult WriteSome(Handle port, const void* bytes, std::size_t count) {
    WriteSomeResult result;
    const auto* next = static_cast<const std::uint8_t*>(bytes);
    while (result.written < count) {
        const ssize_t n = write(port, next + result.written, count - result.written);
        if (n > 0) {
            result.written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        result.failed = true;
        break;
    }
    return result;
}

std::optional<std::size_t> QueuedOutput(Handle port) {
    int queued = 0;
    // TIOCOUTQ gives the bytes still in the driver's output queue; a failed call or a negative
    // count gives no answer.
    if (ioctl(port, TIOCOUTQ, &queued) != 0 || queued < 0) return std::nullopt;
    return static_cast<std::size_t>(queued);
}

void DiscardQueued(Handle port) {
    if (port != kInvalidHandle) tcflush(port, TCIOFLUSH);
}

PortWaiter::PortWaiter() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

PortWaiter::~PortWaiter() {
    close(wakeFd_);
}

void PortWaiter::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

PortWaiter::Outcome PortWaiter::Wait(Handle port, Clock::time_point deadline) {
    pollfd waitFor[2] = {{wakeFd_, POLLIN, 0}, {port, POLLOUT, 0}};
    const nfds_t count = port == kInvalidHandle ? 1 : 2;
    const auto left = deadline - Clock::now();
    timespec timeout{};
    const timespec* limit = nullptr;
    // time_point::max() means no deadline, and the null timeout makes ppoll wait with no limit. A
    // deadline already past is clamped to zero, so ppoll only checks readiness.
    if (deadline != Clock::time_point::max()) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const long long clamped = ns < 0 ? 0 : ns;
        timeout.tv_sec = static_cast<time_t>(clamped / 1000000000);
        timeout.tv_nsec = static_cast<long>(clamped % 1000000000);
        limit = &timeout;
    }
    const int ready = ppoll(waitFor, count, limit, nullptr);
    if (ready <= 0) return ready == 0 ? Outcome::kDeadline : Outcome::kWoken;  // EINTR: look again
    // A wake is checked before the port. Reading the eventfd resets its counter, so several Wake
    // calls end one wait only once.
    if ((waitFor[0].revents & POLLIN) != 0) {
        std::uint64_t drained = 0;
        [[maybe_unused]] const ssize_t n = read(wakeFd_, &drained, sizeof drained);
        return Outcome::kWoken;
    }
    if ((waitFor[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return Outcome::kHangUp;
    return Outcome::kRoom;
}

}  // namespace ComPort
