#include "shell/WriteStatus.h"

#include "ledout/OutputEngine.h"
#include "shell/PageHost.h"

bool CheckPortOpenForWrite(PageHost& host) {
    if (host.Output().IsOpen()) return true;
    host.SetStatusText(kPortClosedText);
    return false;
}

void WriteFrameAndReport(PageHost& host, const Ws2812Frame& frame) {
    // Only frames that reach the strip count for the limiter; a closed port is reported as
    // always. The engine takes the frame and returns at once: the outcome shown is that of the
    // last write that finished, and a failure that comes later is shown when it happens.
    const Ws2812Frame& sent = host.Output().IsOpen() ? host.LimitPower(frame) : frame;
    host.SetStatusText(host.Output().Submit(sent) != LedResult::kOk ? kWriteFailedText : "");
}
