#pragma once

#include <cstddef>
#include <string>

#include "ledout/LedResult.h"

// The platform's serial device calls. The handle is a file descriptor; kInvalidHandle while
// the port is closed. The program holds its one port in a SerialPort, which calls these.
namespace ComPort {

using Handle = int;
inline constexpr Handle kInvalidHandle = -1;

// What an open found out beyond its result: why it failed, and the rate the device runs at.
struct OpenReport {
    std::string failure;  // short, for the port label; empty when the port opened
    int deviceBaud = 0;   // the rate the device reports after the settings, 0 when unknown
};

// Opens `path` for exclusive use at `baud` bits per second, 7 data bits, no parity, one stop
// bit, no flow control, DTR off and RTS on. A port that is open is closed first. kOk when the
// port is open; kOpenFailed, with "COM port open failed" and a line saying why logged, when the
// rate is 0 or less (the device is not touched), the device cannot be opened (missing, no
// permission, busy), is not a serial port, that is not a terminal device (a regular file,
// FIFO, folder, /dev/null: closed again before any byte is written), or refuses the line
// settings. The device's rate is read back; one that differs from `baud` is logged.
LedResult Open(Handle& port, const std::string& path, int baud, OpenReport* report = nullptr);
void Close(Handle& port);

// Why opening a device failed, from the errno of open(), in words a user can act on.
std::string OpenErrorText(int error);

// A name that begins with "/" is a path as it stands; any other name is a device in /dev.
std::string DevicePath(const std::string& name);

}  // namespace ComPort
