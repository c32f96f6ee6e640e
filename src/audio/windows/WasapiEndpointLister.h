#pragma once

#include <memory>

#include "audio/EndpointLister.h"

// Lists the active render and capture endpoints of the Windows audio service, with their ids
// and friendly names.
std::unique_ptr<EndpointLister> CreateWasapiEndpointLister();
