#include <cstring>
#include <string>

#include "ledout/ComPort.h"
#include "log/Log.h"

namespace ComPort {

namespace {

constexpr char kNotSupported[] = "serial ports are not supported on Windows yet";

}  // namespace

std::string OpenErrorText(int error) {
    return std::strerror(error);
}

// Every open fails, said as plainly as any other open failure, so that the port label and the
// log tell the user why the strip stays dark.
LedResult Open(Handle& port, const std::string& path, int baud, OpenReport* report) {
    Close(port);
    OpenReport ignored;
    OpenReport& out = report != nullptr ? *report : ignored;
    out = {};
    CLog::Instance().Print("COM port open failed\n");
    if (baud <= 0) {
        out.failure = "baud rate " + std::to_string(baud) + " is not valid, it must be above 0";
    } else {
        out.failure = kNotSupported;
    }
    CLog::Instance().Print("%s: %s\n", path.c_str(), out.failure.c_str());
    return LedResult::kOpenFailed;
}

void Close(Handle& port) {
    port = kInvalidHandle;
}

// Windows' device namespace: "COM10" becomes "\\.\COM10", which also reaches ports above COM9.
std::string DevicePath(const std::string& name) {
    if (name.rfind("\\\\", 0) == 0) return name;
    return "\\\\.\\" + name;
}

}  // namespace ComPort
