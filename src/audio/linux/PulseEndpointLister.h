#pragma once

#include <memory>

#include "audio/EndpointLister.h"

// Lists the sinks (outputs) and the sources that are not monitors (inputs) of the desktop's
// PulseAudio server; an endpoint's id is its name, its friendly name its description.
std::unique_ptr<EndpointLister> CreatePulseEndpointLister();
