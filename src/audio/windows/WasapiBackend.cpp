/*
 * Binds the platform backend to the WASAPI session and lister factories.
 */
#include "audio/AudioBackend.h"
#include "audio/windows/WasapiCaptureSession.h"
#include "audio/windows/WasapiEndpointLister.h"

AudioBackend PlatformAudioBackend() {
    return {CreateWasapiCaptureSession, CreateWasapiEndpointLister};
}
