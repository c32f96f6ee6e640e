#pragma once

#include <string>

#include "ledout/ComPort.h"
#include "ledout/LedResult.h"

// The program's one serial port, the strip's adapter. One object owns it and hands it to
// whoever writes frames; only Open and Close change it.
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort() { Close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // See ComPort::Open.
    LedResult Open(const std::string& path, int baud) { return ComPort::Open(handle_, path, baud); }
    void Close() { ComPort::Close(handle_); }
    bool IsOpen() const { return handle_ != ComPort::kInvalidHandle; }
    // The device's handle, kInvalidHandle while closed; tells whether the same device stayed open.
    ComPort::Handle NativeHandle() const { return handle_; }

    // See ComPort::Write.
    LedResult Write(const void* bytes, std::size_t count) {
        return ComPort::Write(handle_, bytes, count);
    }

private:
    ComPort::Handle handle_ = ComPort::kInvalidHandle;
};
