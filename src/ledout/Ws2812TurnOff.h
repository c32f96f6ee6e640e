#pragma once

#include <cstddef>
#include <string>

#include "ledout/LedResult.h"

class SerialPort;

// Writes an all-black frame of `ledCount` LEDs to the open `port`, the strip's last frame. An
// adapter that was unplugged and plugged back in since the last frame leaves a dead descriptor
// that only this write finds; the port is then opened once more at `path` and `baud` and the
// frame written again, so that the strip goes dark all the same. kOk when a black frame (or
// nothing, for no LEDs) was written.
LedResult Ws2812TurnOff(SerialPort& port, std::size_t ledCount, const std::string& path, int baud);
