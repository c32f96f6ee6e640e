#pragma once

#include <cstddef>
#include <string>

#include "ledout/LedResult.h"
#include "ledout/PortHandle.h"

class Logger;

// The platform's serial device calls. The handle (PortHandle.h) is kInvalidHandle while the
// port is closed. The program holds its one port in a SerialPort, which calls these.
namespace ComPort {

// What an open found out beyond its result: why it failed, and the rate the device runs at.
struct OpenReport {
    std::string failure;  // short, for the port label; empty when the port opened
    // The system refused the device to this user; what to do about it is the caller's to say.
    bool permissionDenied = false;
    int deviceBaud = 0;  // the rate the device reports after the settings, 0 when unknown
};

// Opens `path` for exclusive use at `baud` bits per second, 7 data bits, no parity, one stop
// bit, no flow control, DTR off and RTS on. A port that is open is closed first. kOk when the
// port is open; kOpenFailed, with "COM port open failed" and a line saying why logged, when the
// rate is 0 or less (the device is not touched), the device cannot be opened (missing, no
// permission, busy), is not a serial port, that is not a terminal device (a regular file,
// FIFO, folder, /dev/null: closed again before any byte is written), or refuses the line
// settings. The device's rate is read back; one that differs from `baud` is logged. The lines
// go to `log`.
LedResult Open(Logger& log, Handle& port, const std::string& path, int baud,
               OpenReport* report = nullptr);
void Close(Handle& port);

// Why opening a device failed, from the system's error number (errno of open() on Linux,
// GetLastError() of CreateFileA on Windows), in plain words.
std::string OpenErrorText(int error);

// Linux: a name that begins with "/" is a path as it stands; any other name is a device in /dev.
// Windows: a name goes into the device namespace ("COM10" becomes "\\.\COM10") unless it is
// there already.
std::string DevicePath(const std::string& name);

}  // namespace ComPort
