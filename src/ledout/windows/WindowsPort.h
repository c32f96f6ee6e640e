#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "ledout/PortHandle.h"

namespace ComPort {

// An open serial device and its one write in flight. The device is opened for overlapped I/O:
// a write hands the whole frame to the driver and returns at once, so that the output engine's
// thread never sits in a write it cannot leave (a stalled adapter would hold a blocking write
// for as long as the write time-outs allow, and no wake-up ends it), and the completion is an
// event the engine's wait can watch beside its own. The driver reads the bytes of a write from
// `writing` until the write ends, which is why the port keeps its own copy.
struct WindowsPort {
    HANDLE device = INVALID_HANDLE_VALUE;
    OVERLAPPED write{};  // write.hEvent: manual reset, signalled when the write ended
    std::vector<std::uint8_t> writing;
    bool inFlight = false;
};

enum class WriteState { kIdle, kPending, kFailed };

// Looks at the write in flight without waiting. kIdle when there is none or it ended with
// every byte written; kFailed when it failed or ended short (the device is gone, the write
// time-out expired); both end it.
WriteState CollectWrite(WindowsPort& port);

}  // namespace ComPort
