/*
 * Reports writes on the status bar: a closed port or a failed write shows a message, and success
 * clears it.
 */
#include "WriteStatus.h"

#include "ComPort.h"
#include "Shell.h"
#include "Ws2812.h"

bool CheckPortOpenForWrite() {
    if (IsSerialPortOpen()) return true;
    SetStatusText(kPortClosedText);
    return false;
}

void WriteFrameAndReport(const Ws2812Frame& frame) {
    SetStatusText(Ws2812Write(frame) != 0 ? kWriteFailedText : "");
}
