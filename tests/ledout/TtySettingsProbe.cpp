/*
 * Asks the kernel for a descriptor's termios2 settings with TCGETS2 and folds each group of flag
 * bits into one boolean of TtySettings, keeping both speeds as the raw numbers the kernel reports;
 * a failed ioctl gives an empty optional.
 */
#include "TtySettingsProbe.h"

// Kernel headers only: glibc's <termios.h> defines a different struct termios.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

std::optional<TtySettings> ReadTtySettings(int fd) {
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0) return std::nullopt;
    TtySettings settings;
    settings.outputSpeed = tio.c_ospeed;
    settings.inputSpeed = tio.c_ispeed;
    settings.canonical = (tio.c_lflag & ICANON) != 0;
    // True when either ECHO or ECHONL is set, so a line that only echoes newlines still counts as
    // echoing.
    settings.echo = (tio.c_lflag & (ECHO | ECHONL)) != 0;
    settings.signals = (tio.c_lflag & (ISIG | IEXTEN)) != 0;
    settings.outputProcessing = (tio.c_oflag & OPOST) != 0;
    settings.inputTranslation =
        (tio.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL)) != 0;
    settings.softwareFlowControl = (tio.c_iflag & (IXON | IXOFF | IXANY)) != 0;
    settings.hardwareFlowControl = (tio.c_cflag & CRTSCTS) != 0;
    settings.parity = (tio.c_cflag & PARENB) != 0;
    settings.twoStopBits = (tio.c_cflag & CSTOPB) != 0;
    settings.local = (tio.c_cflag & CLOCAL) != 0;
    settings.receiver = (tio.c_cflag & CREAD) != 0;
    return settings;
}
