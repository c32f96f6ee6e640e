/*
 * Supplies the PulseAudio capture-session and endpoint-lister factories as this platform's audio
 * backend.
 */
#include "audio/AudioBackend.h"
#include "audio/linux/PulseCaptureSession.h"
#include "audio/linux/PulseEndpointLister.h"

AudioBackend PlatformAudioBackend() {
    return {CreatePulseCaptureSession, CreatePulseEndpointLister};
}
