#pragma once

// The serial port as the platform holds it: a file descriptor, -1 while closed.
namespace ComPort {

using Handle = int;
inline constexpr Handle kInvalidHandle = -1;

}  // namespace ComPort
