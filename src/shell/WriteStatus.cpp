#include "shell/WriteStatus.h"

#include "ledout/SerialPort.h"
#include "ledout/Ws2812.h"
#include "shell/PageHost.h"

bool CheckPortOpenForWrite(PageHost& host) {
    if (host.Port().IsOpen()) return true;
    host.SetStatusText(kPortClosedText);
    return false;
}

void WriteFrameAndReport(PageHost& host, const Ws2812Frame& frame) {
    host.SetStatusText(Ws2812Write(host.Port(), frame) != LedResult::kOk ? kWriteFailedText : "");
}
