#pragma once

#include <cstddef>
#include <string>

#include "ledout/LedResult.h"

// The platform's serial device calls. The handle is a file descriptor; kInvalidHandle while
// the port is closed. The program holds its one port in a SerialPort, which calls these.
namespace ComPort {

using Handle = int;
inline constexpr Handle kInvalidHandle = -1;

// Opens `path` for exclusive use at `baud` bits per second, 7 data bits, no parity, one stop
// bit, no flow control, DTR off and RTS on (a rate of 0 or less keeps the device's rate). A
// port that is open is closed first. kOk when the port is open (also when the device refused
// part of the configuration), kOpenFailed when the device cannot be opened ("COM port open
// failed" is logged) or is not a serial port, that is not a terminal device (a regular file,
// FIFO, folder, /dev/null: closed again before any byte is written, and logged as such).
LedResult Open(Handle& port, const std::string& path, int baud);
void Close(Handle& port);
// kOk only when every byte reached the driver within 500 ms per byte plus 1000 ms, else
// kNotWritten.
LedResult Write(Handle port, const void* bytes, std::size_t count);

// A name that begins with "/" is a path as it stands; any other name is a device in /dev.
std::string DevicePath(const std::string& name);

}  // namespace ComPort
