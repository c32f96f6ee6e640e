#include "ledout/linux/SerialLineSettings.h"

// Kernel headers only: glibc's <termios.h> defines a different struct termios.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace ComPort {

LineSettingsResult ApplySerialLineSettings(int fd, int baud) {
    LineSettingsResult result;
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        result.error = errno;
        result.step = "reading the line settings";
        return result;
    }

    // Raw: every byte goes out exactly as encoded, nothing is added, translated or echoed.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;

    // 7 data bits, no parity, one stop bit: nine bit-times per byte, three WS2812 bits.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS7 | CLOCAL | CREAD;

    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    if (ioctl(fd, TCSETS2, &tio) != 0) {
        result.error = errno;
        result.step = "setting the line";
        return result;
    }

    // A driver may take the call and still run at a rate of its own; only a read-back tells.
    termios2 now{};
    if (ioctl(fd, TCGETS2, &now) != 0) {
        result.error = errno;
        result.step = "reading the line settings back";
        return result;
    }
    result.deviceBaud = now.c_ospeed;
    return result;
}

}  // namespace ComPort
