#pragma once

#include "audio/CaptureSession.h"
#include "audio/EndpointLister.h"

// What the capture engine and the endpoint list need from the platform's sound service. The
// program's entry picks the platform's backend and hands it down; tests hand in their own.
struct AudioBackend {
    CaptureSessionFactory captureSession = nullptr;
    EndpointListerFactory endpointLister = nullptr;
};

// The backend of the platform the program is built for (PulseAudio on Linux).
AudioBackend PlatformAudioBackend();
