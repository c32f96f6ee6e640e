#pragma once

#include <string>

#include "ledout/ComPort.h"
#include "ledout/LedResult.h"
#include "log/Log.h"
#include "log/RepeatingLine.h"

// The program's one serial port, the strip's adapter. One object owns it and hands it to
// whoever writes frames; only Open and Close change it.
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort() { Close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // See ComPort::Open. A port opened anew is a new state for the write complaints.
    LedResult Open(const std::string& path, int baud) {
        writeComplaints_.Clear();
        return ComPort::Open(handle_, path, baud);
    }
    void Close() { ComPort::Close(handle_); }
    bool IsOpen() const { return handle_ != ComPort::kInvalidHandle; }
    // The device's handle, kInvalidHandle while closed; tells whether the same device stayed open.
    ComPort::Handle NativeHandle() const { return handle_; }

    // See ComPort::Write.
    LedResult Write(const void* bytes, std::size_t count) {
        return ComPort::Write(handle_, bytes, count);
    }

    // Why frames are not written: every page ticks, so the same cause would fill the log.
    RepeatingLine& WriteComplaints() { return writeComplaints_; }

private:
    ComPort::Handle handle_ = ComPort::kInvalidHandle;
    RepeatingLine writeComplaints_{CLog::Instance(), "WS2812: "};
};
