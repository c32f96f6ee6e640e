#pragma once

// The kernel's termios2 interface (any baud rate through BOTHER) needs the kernel's own
// termios headers, which cannot share a translation unit with the C library's <termios.h>.
// This header keeps both out of sight.
namespace ComPort {

// Puts the tty on `fd` into raw 7N1 mode without flow control, receiver on and modem
// status lines ignored, at `baud` bits per second; a baud rate of 0 or less leaves the
// device's rate as it is. Returns false when the driver refused the settings.
bool ApplySerialLineSettings(int fd, int baud);

}  // namespace ComPort
