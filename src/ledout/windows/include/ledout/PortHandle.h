#pragma once

// The serial port as the platform holds it: the device's handle together with the write in
// flight on it (overlapped I/O keeps its buffer and completion beside the handle), null while
// closed. Only the Windows port files look inside.
namespace ComPort {

struct WindowsPort;
using Handle = WindowsPort*;
inline constexpr Handle kInvalidHandle = nullptr;

}  // namespace ComPort
