#pragma once

#include <functional>
#include <string>

// What a capture run is doing, as its page shows it.
enum class CaptureState {
    Starting,          // the thread runs its first attempt
    Capturing,         // packets flow
    WaitingForServer,  // no sound server answers; the next attempt follows within 2 s
    WaitingForDevice,  // the server answers, the endpoint is gone; the same
    Stopped,           // the thread has ended (Stop)
};

// One change of state of one run. `run` tells runs apart, so that a page can drop the late
// reports of a run it has already stopped; `reason` is the service's error text of a wait.
struct CaptureReport {
    unsigned run = 0;
    CaptureState state = CaptureState::Stopped;
    std::string reason;
};

// Called on the capture thread, once per change; the receiver hands the report over to its own
// thread (a queued call), since the capture thread must not touch the GUI.
using CaptureReportHandler = std::function<void(const CaptureReport&)>;

// "starting", "capturing", "waiting for the server", "waiting for the device", "stopped".
const char* CaptureStateName(CaptureState state);
