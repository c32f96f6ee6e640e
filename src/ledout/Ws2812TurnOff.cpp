#include "ledout/Ws2812TurnOff.h"

#include <vector>

#include "ledout/SerialPort.h"
#include "ledout/Ws2812.h"
#include "log/Log.h"

LedResult Ws2812TurnOff(SerialPort& port, std::size_t ledCount, const std::string& path, int baud) {
    const std::vector<Ws2812Color> black(ledCount);
    if (Ws2812Write(port, black) == LedResult::kOk) return LedResult::kOk;
    // Once only: nothing else will turn the strip off, but a missing adapter must not hold up
    // the end of the program.
    CLog::Instance().Print("WS2812: Re-opening the port to turn the LEDs off\n");
    if (port.Open(path, baud) != LedResult::kOk) return LedResult::kOpenFailed;
    return Ws2812Write(port, black);
}
