/*
 * Supplies the WASAPI versions of the shared capture log texts: two prefixes, then one format
 * string for each failing step, whose %s slots take a device id or an error text.
 */
#include "audio/CaptureLogTexts.h"

// The WASAPI calls each step makes.
const CaptureLogTexts& PlatformCaptureLogTexts() {
    // Built once, on the first call, and shared by reference afterwards.
    static const CaptureLogTexts texts{
        "WasapiCapture: ",
        "WasapiDevices: ",
        "WasapiCapture: Failed to create stop event\n",
        "WasapiCapture: GetDevice(%s) failed: %s, waiting for it\n",
        "WasapiCapture: GetDevice(%s) failed: %s, falling back to default\n",
        "WasapiCapture: GetDefaultAudioEndpoint failed: %s, falling back to first active "
        "device\n",
        "WasapiCapture: GetBuffer failed: %s\n",
        "WasapiCapture: ReleaseBuffer failed: %s\n",
        "WasapiDevices: EnumAudioEndpoints failed: %s\n",
    };
    return texts;
}
