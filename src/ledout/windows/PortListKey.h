#pragma once

#include <windows.h>

#include <string>

namespace ComPort {

// The registry key the port list reads: HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM unless
// changed (tests point it at a key of their own).
void SetPortListKey(HKEY root, const std::string& path);

}  // namespace ComPort
