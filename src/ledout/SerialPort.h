#pragma once

#include <string>

#include "ledout/ComPort.h"
#include "ledout/LedResult.h"

// The program's one serial port, the strip's adapter, held by the output engine; only Open
// and Close change it.
class SerialPort {
public:
    // Says why an open failed, and more, in `log`.
    explicit SerialPort(Logger& log) : log_(log) {}
    ~SerialPort() { Close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // See ComPort::Open.
    LedResult Open(const std::string& path, int baud, ComPort::OpenReport* report = nullptr) {
        return ComPort::Open(log_, handle_, path, baud, report);
    }
    void Close() { ComPort::Close(handle_); }
    bool IsOpen() const { return handle_ != ComPort::kInvalidHandle; }
    // The device's handle, kInvalidHandle while closed; tells whether the same device stayed open.
    ComPort::Handle NativeHandle() const { return handle_; }

private:
    Logger& log_;
    ComPort::Handle handle_ = ComPort::kInvalidHandle;
};
