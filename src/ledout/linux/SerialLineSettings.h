#pragma once

// The kernel's termios2 interface (any baud rate through BOTHER) needs the kernel's own
// termios headers, which cannot share a translation unit with the C library's <termios.h>.
// This header keeps both out of sight.
namespace ComPort {

struct LineSettingsResult {
    int error = 0;            // errno of the call that failed, 0 when every call worked
    const char* step = "";    // which call failed, for the log
    unsigned deviceBaud = 0;  // the rate the device reports afterwards
};

// Puts the tty on `fd` into raw 7N1 mode without flow control, receiver on and modem status
// lines ignored, at `baud` bits per second (above 0), and reads the settings back.
LineSettingsResult ApplySerialLineSettings(int fd, int baud);

}  // namespace ComPort
