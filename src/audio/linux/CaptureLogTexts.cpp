#include "audio/CaptureLogTexts.h"

// What the PulseAudio backend does at each step: it looks sinks and sources up by name, asks the
// server for its defaults, and reads and drops fragments of a record stream.
const CaptureLogTexts& PlatformCaptureLogTexts() {
    static const CaptureLogTexts texts{
        "PulseCapture: ",
        "PulseDevices: ",
        "PulseCapture: Failed to create the capture session\n",
        "PulseCapture: Looking up device %s failed: %s, waiting for it\n",
        "PulseCapture: Looking up device %s failed: %s, falling back to default\n",
        "PulseCapture: Looking up the server's default device failed: %s, falling back to first "
        "active device\n",
        "PulseCapture: Reading the record stream failed: %s\n",
        "PulseCapture: Releasing a fragment of the record stream failed: %s\n",
        "PulseDevices: Listing sinks and sources failed: %s\n",
    };
    return texts;
}
