#pragma once

#include <memory>

#include "audio/CaptureSession.h"

// A capture session on the desktop's PulseAudio server (or PipeWire's PulseAudio server):
// a render endpoint is a sink, recorded through its monitor source; an input is a source that
// is not a monitor. Null when its main loop cannot be created.
std::unique_ptr<CaptureSession> CreatePulseCaptureSession();
