#pragma once

// The words of the capture engine's and the endpoint list's log lines that depend on the
// platform's sound service: the tags that start every line, and the lines that name a step of
// the service. Each platform folder defines its own table.
struct CaptureLogTexts {
    const char* captureTag;  // starts every line of the capture engine, "...Capture: "
    const char* devicesTag;  // starts every line of the endpoint list, "...Devices: "

    // Whole lines, tag included; printf formats with the arguments named.
    const char* sessionNotCreated;
    const char* deviceFailedWaiting;      // device id, the service's error
    const char* deviceFailedFallingBack;  // device id, the service's error
    const char* defaultDeviceFailed;      // the service's error
    const char* readFailed;               // the service's error
    const char* releaseFailed;            // the service's error
    const char* listFailed;               // the service's error
};

const CaptureLogTexts& PlatformCaptureLogTexts();
