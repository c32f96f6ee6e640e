#pragma once

#include <cstddef>
#include <string>

// The serial device the strip hangs on. The handle is a file descriptor; kInvalidHandle while
// the port is closed.
namespace ComPort {

using Handle = int;
inline constexpr Handle kInvalidHandle = -1;

// Opens `path` for exclusive use at `baud` bits per second, 7 data bits, no parity, one stop
// bit, no flow control, DTR off and RTS on (a rate of 0 or less keeps the device's rate). A
// port that is open is closed first. 0 when the port is open (also when the device refused
// part of the configuration), -2 when the device cannot be opened ("COM port open failed" is
// logged).
int Open(Handle& port, const std::string& path, int baud);
// Always 0.
int Close(Handle& port);
// Non-zero only when every byte reached the driver within 500 ms per byte plus 1000 ms.
int Write(Handle port, const void* bytes, std::size_t count);

// A name that begins with "/" is a path as it stands; any other name is a device in /dev.
std::string DevicePath(const std::string& name);

}  // namespace ComPort

// The one port of the program; only ComPort::Open and ComPort::Close change it.
extern ComPort::Handle serialPortHandle;

inline bool IsSerialPortOpen() {
    return serialPortHandle != ComPort::kInvalidHandle;
}
