#pragma once

#include <memory>

#include "audio/CaptureSession.h"

// A capture session on the Windows audio service (WASAPI in shared mode): a render endpoint is
// captured as its loopback, a capture endpoint directly. Null when its stop event cannot be
// created.
std::unique_ptr<CaptureSession> CreateWasapiCaptureSession();
