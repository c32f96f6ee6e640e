#pragma once

#include "common/Ws2812Color.h"

class PageHost;

// The three outcomes a page reports in the status bar after an attempt to write a frame.
inline constexpr char kPortClosedText[] = "Cannot write: serial port is not opened";
inline constexpr char kWriteFailedText[] = "WS2812 write failed";

// Reports a closed port and returns false, or returns true when the host's port is open.
bool CheckPortOpenForWrite(PageHost& host);

// Hands `frame`, held within the supply's budget, to the host's output engine and reports the
// result: the failure text (the port refused the frame, or the last finished write failed), or
// an empty status bar.
void WriteFrameAndReport(PageHost& host, const Ws2812Frame& frame);
