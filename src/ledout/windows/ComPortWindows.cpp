#include <windows.h>

#include <string>

#include "ledout/ComPort.h"
#include "ledout/windows/WindowsPort.h"
#include "log/Log.h"

namespace ComPort {

namespace {

// How long a close waits for a cancelled write to end before it gives up on it.
constexpr DWORD kCancelWaitMs = 2000;

// The system's own words for an error, without the full stop and line end it adds.
std::string SystemText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : "";
    LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    if (message.empty()) return "error " + std::to_string(error);
    return message;
}

// Only a communications device has a device control block; a slip in the name must not turn
// a file, or NUL, into a sink for LED bytes.
bool IsSerialPort(HANDLE device, DCB& settings) {
    if (GetFileType(device) != FILE_TYPE_CHAR) return false;
    settings = {};
    settings.DCBlength = sizeof settings;
    return GetCommState(device, &settings) != 0;
}

// 7N1 for the WS2812 bit pattern, no flow control of any kind, DTR off and RTS on as the
// adapter is wired; every other field as the driver reported it.
void SetLine(DCB& settings, int baud) {
    settings.BaudRate = static_cast<DWORD>(baud);
    settings.ByteSize = 7;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fParity = FALSE;
    settings.fDtrControl = DTR_CONTROL_DISABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDsrSensitivity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fErrorChar = FALSE;
    settings.fNull = FALSE;
    settings.fAbortOnError = FALSE;
}

// A write may take 500 ms per byte plus a second before the driver gives up on it; the output
// engine's own stall watch closes a port that stops taking bytes long before that.
bool SetTimeOuts(HANDLE device) {
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(device, &timeouts)) return false;
    timeouts.ReadIntervalTimeout = 1;
    timeouts.ReadTotalTimeoutMultiplier = 1;
    timeouts.ReadTotalTimeoutConstant = 2;
    timeouts.WriteTotalTimeoutMultiplier = 500;
    timeouts.WriteTotalTimeoutConstant = 1000;
    return SetCommTimeouts(device, &timeouts) != 0;
}

// A setting the driver refused: the step and the system's reason.
std::string Refused(const char* step, DWORD error) {
    return std::string("line settings refused (") + step + ": " + SystemText(error) + ")";
}

}  // namespace

std::string OpenErrorText(int error) {
    switch (static_cast<DWORD>(error)) {
        // A COM port is never shared: Windows answers a second opener with "access denied".
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return "busy: another program has it open";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_DEVICE_REMOVED:
            return "missing: no such device (is the adapter plugged in?)";
        default:
            return SystemText(static_cast<DWORD>(error));
    }
}

LedResult Open(Logger& log, Handle& port, const std::string& path, int baud, OpenReport* report) {
    Close(port);
    OpenReport ignored;
    OpenReport& out = report != nullptr ? *report : ignored;
    out = {};
    const auto fail = [&](const std::string& why) {
        log.Print(LogLevel::kError, "COM port open failed\n");
        log.Print(LogLevel::kError, "%s: %s\n", path.c_str(), why.c_str());
        out.failure = why;
        return LedResult::kOpenFailed;
    };

    // A rate of 0 or less is no rate; keeping the device's own would drive the strip at
    // whatever it happens to be.
    if (baud <= 0) {
        return fail("baud rate " + std::to_string(baud) + " is not valid, it must be above 0");
    }

    // Overlapped, for the reasons WindowsPort.h gives; exclusive, as every COM port is.
    const HANDLE device = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return fail(OpenErrorText(static_cast<int>(GetLastError())));
    const auto failClosing = [&](const std::string& why) {
        CloseHandle(device);
        return fail(why);
    };

    DCB settings{};
    if (!IsSerialPort(device, settings)) {
        CloseHandle(device);
        log.Print(LogLevel::kError, "COM port open failed\n");
        log.Print(LogLevel::kError, "%s is not a serial port\n", path.c_str());
        out.failure = "not a serial port";
        return LedResult::kOpenFailed;
    }
    if (!SetupComm(device, 8192, 8192))
        return failClosing(Refused("setting the queue sizes", GetLastError()));
    SetLine(settings, baud);
    if (!SetCommState(device, &settings)) {
        return failClosing(Refused("setting the line", GetLastError()));
    }
    // A driver may take the settings and still run at a rate of its own; only a read-back
    // tells.
    DCB now{};
    now.DCBlength = sizeof now;
    if (!GetCommState(device, &now)) {
        return failClosing(Refused("reading the line settings back", GetLastError()));
    }
    if (!SetTimeOuts(device)) return failClosing(Refused("setting the time-outs", GetLastError()));
    if (!PurgeComm(device, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) {
        return failClosing(Refused("flushing the queues", GetLastError()));
    }

    const HANDLE written = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (written == nullptr) return failClosing(SystemText(GetLastError()));
    auto* opened = new WindowsPort;
    opened->device = device;
    opened->write.hEvent = written;

    out.deviceBaud = static_cast<int>(now.BaudRate);
    if (now.BaudRate != static_cast<DWORD>(baud)) {
        log.Print(LogLevel::kWarning, "%s runs at %lu bps, not the %d bps asked for\n",
                  path.c_str(), static_cast<unsigned long>(now.BaudRate), baud);
    }
    port = opened;
    return LedResult::kOk;
}

void Close(Handle& port) {
    if (port == kInvalidHandle) return;
    WindowsPort* closing = port;
    port = kInvalidHandle;
    bool ended = true;
    if (closing->inFlight && CollectWrite(*closing) == WriteState::kPending) {
        CancelIoEx(closing->device, &closing->write);
        ended = WaitForSingleObject(closing->write.hEvent, kCancelWaitMs) == WAIT_OBJECT_0;
    }
    CloseHandle(closing->device);
    // A write that never ended may still read its buffer and signal its event: both are left
    // to it rather than freed under it.
    if (!ended) return;
    CloseHandle(closing->write.hEvent);
    delete closing;
}

// Windows' device namespace: "COM10" becomes "\\.\COM10", which also reaches ports above COM9.
std::string DevicePath(const std::string& name) {
    if (name.rfind("\\\\", 0) == 0) return name;
    return "\\\\.\\" + name;
}

}  // namespace ComPort
