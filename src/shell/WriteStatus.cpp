#include "shell/WriteStatus.h"

#include "ledout/ComPort.h"
#include "ledout/Ws2812.h"
#include "shell/Shell.h"

bool CheckPortOpenForWrite() {
    if (IsSerialPortOpen()) return true;
    SetStatusText(kPortClosedText);
    return false;
}

void WriteFrameAndReport(const Ws2812Frame& frame) {
    SetStatusText(Ws2812Write(frame) != 0 ? kWriteFailedText : "");
}
