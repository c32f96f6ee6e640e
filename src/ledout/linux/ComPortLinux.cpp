#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>

#include "ledout/ComPort.h"
#include "ledout/linux/SerialLineSettings.h"
#include "log/Log.h"

namespace ComPort {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::int64_t kWriteMsPerByte = 500;
constexpr std::int64_t kWriteMsConstant = 1000;

// TIOCEXCL keeps other openers out, but not root, so cooperating programs (and a second
// open in this one) are also turned away by an advisory lock.
bool TakeExclusiveUse(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    ioctl(fd, TIOCEXCL);
    return true;
}

// The modem lines in the state the adapter is wired for. Failures are normal: a
// pseudo-terminal, and some adapters, have no modem lines.
void SetDtrOffRtsOn(int fd) {
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIC, &dtr);
    int rts = TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &rts);
}

milliseconds WriteTimeLimit(std::size_t count) {
    constexpr auto kMaxCount =
        static_cast<std::size_t>((INT64_MAX - kWriteMsConstant) / kWriteMsPerByte);
    if (count > kMaxCount) return milliseconds::max();
    return milliseconds(kWriteMsConstant + kWriteMsPerByte * static_cast<std::int64_t>(count));
}

// Rounded up, so that a wait never ends just before the deadline and spins.
int PollTimeout(Clock::duration remaining) {
    const auto ms = std::chrono::ceil<milliseconds>(remaining).count();
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Only a terminal device takes the line settings and passes bytes on at the line's pace. A slip
// in the name must not turn a regular file into LED bytes, nor let a FIFO nobody reads stall
// the writes, and /dev/null would take every frame and report success.
bool IsSerialPort(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    termios settings{};
    return tcgetattr(fd, &settings) == 0;
}

Clock::time_point DeadlineAfter(milliseconds limit) {
    const auto now = Clock::now();
    if (limit >= std::chrono::duration_cast<milliseconds>(Clock::time_point::max() - now)) {
        return Clock::time_point::max();
    }
    return now + limit;
}

}  // namespace

LedResult Open(Handle& port, const std::string& path, int baud) {
    Close(port);

    // Non-blocking: the open must not wait for a carrier (nor for a FIFO's reader), and Write
    // bounds its own waits. Without O_TRUNC and before any write, a file opened by mistake stays
    // as it was.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && !IsSerialPort(fd)) {
        close(fd);
        CLog::Instance().Print("COM port open failed\n");
        CLog::Instance().Print("%s is not a serial port\n", path.c_str());
        return LedResult::kOpenFailed;
    }
    if (fd < 0 || !TakeExclusiveUse(fd)) {
        if (fd >= 0) close(fd);
        CLog::Instance().Print("COM port open failed\n");
        return LedResult::kOpenFailed;
    }
    port = fd;

    // A device that refuses part of the configuration is still used as it is.
    ApplySerialLineSettings(fd, baud);
    SetDtrOffRtsOn(fd);
    tcflush(fd, TCIOFLUSH);
    return LedResult::kOk;
}

void Close(Handle& port) {
    if (port != kInvalidHandle) {
        // The exclusive flag can outlive this descriptor (a pseudo-terminal's slave lives as
        // long as its master), and it would lock out the next non-root opener.
        ioctl(port, TIOCNXCL);
        close(port);
        port = kInvalidHandle;
    }
}

LedResult Write(Handle port, const void* bytes, std::size_t count) {
    if (port == kInvalidHandle) return LedResult::kNotWritten;
    const auto* next = static_cast<const std::uint8_t*>(bytes);
    std::size_t left = count;
    const Clock::time_point deadline = DeadlineAfter(WriteTimeLimit(count));

    while (left > 0) {
        const ssize_t written = write(port, next, left);
        if (written > 0) {
            next += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        // Anything but a full queue is final; an unplugged adapter gives EIO.
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return LedResult::kNotWritten;

        const auto remaining = deadline - Clock::now();
        if (remaining <= Clock::duration::zero()) return LedResult::kNotWritten;
        pollfd waitFor{port, POLLOUT, 0};
        const int ready = poll(&waitFor, 1, PollTimeout(remaining));
        if (ready < 0 && errno != EINTR) return LedResult::kNotWritten;
        if (ready > 0 && (waitFor.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return LedResult::kNotWritten;
    }
    return LedResult::kOk;
}

std::string DevicePath(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    return "/dev/" + name;
}

}  // namespace ComPort
