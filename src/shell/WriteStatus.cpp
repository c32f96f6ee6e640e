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
    // Only frames that reach the strip count for the limiter; a closed port is reported as
    // always.
    const Ws2812Frame& sent = host.Port().IsOpen() ? host.LimitPower(frame) : frame;
    host.SetStatusText(Ws2812Write(host.Port(), sent) != LedResult::kOk ? kWriteFailedText : "");
}
