#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ledout/ComPort.h"
#include "ledout/linux/SerialLineSettings.h"
#include "log/Log.h"

namespace ComPort {

namespace {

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

// Only a terminal device takes the line settings and passes bytes on at the line's pace. A slip
// in the name must not turn a regular file into LED bytes, nor let a FIFO nobody reads stall
// the writes, and /dev/null would take every frame and report success.
bool IsSerialPort(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    termios settings{};
    return tcgetattr(fd, &settings) == 0;
}

}  // namespace

std::string OpenErrorText(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "permission denied";
        case EBUSY:
        case EWOULDBLOCK:
            return "busy: another program has it open";
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return "missing: no such device (is the adapter plugged in?)";
        default:
            return std::strerror(error);
    }
}

LedResult Open(Logger& log, Handle& port, const std::string& path, int baud, OpenReport* report) {
    Close(port);
    OpenReport ignored;
    OpenReport& out = report != nullptr ? *report : ignored;
    out = {};
    const auto fail = [&](const std::string& why) {
        log.Print(LogLevel::kError, "COM port open failed\n");
        log.Print(LogLevel::kError, "%s: %s\n", path.c_str(), why.c_str());
        out.failure = why;
        return LedResult::kOpenFailed;
    };

    // A rate of 0 would hang the line up, and a negative one is no rate at all; keeping the
    // device's own rate instead would drive the strip at whatever it happens to be.
    if (baud <= 0) {
        return fail("baud rate " + std::to_string(baud) + " is not valid, it must be above 0");
    }

    // Non-blocking: the open must not wait for a carrier (nor for a FIFO's reader), and the
    // writes never wait. Without O_TRUNC and before any write, a file opened by mistake stays
    // as it was.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        out.permissionDenied = error == EACCES || error == EPERM;
        return fail(OpenErrorText(error));
    }
    if (!IsSerialPort(fd)) {
        close(fd);
        log.Print(LogLevel::kError, "COM port open failed\n");
        log.Print(LogLevel::kError, "%s is not a serial port\n", path.c_str());
        out.failure = "not a serial port";
        return LedResult::kOpenFailed;
    }
    if (!TakeExclusiveUse(fd)) {
        close(fd);
        return fail(OpenErrorText(EBUSY));
    }

    const LineSettingsResult line = ApplySerialLineSettings(fd, baud);
    if (line.error != 0) {
        close(fd);
        return fail(std::string("line settings refused (") + line.step + ": " +
                    std::strerror(line.error) + ")");
    }
    // Modem lines are a wish: a pseudo-terminal, and some adapters, have none.
    SetDtrOffRtsOn(fd);
    if (tcflush(fd, TCIOFLUSH) != 0) {
        const int error = errno;
        close(fd);
        return fail(std::string("line settings refused (flushing the queues: ") +
                    std::strerror(error) + ")");
    }
    out.deviceBaud = static_cast<int>(line.deviceBaud);
    if (line.deviceBaud != static_cast<unsigned>(baud)) {
        log.Print(LogLevel::kWarning, "%s runs at %u bps, not the %d bps asked for\n", path.c_str(),
                  line.deviceBaud, baud);
    }
    port = fd;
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

std::string DevicePath(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    return "/dev/" + name;
}

}  // namespace ComPort
