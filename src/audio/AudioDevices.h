#pragma once

#include <string>
#include <vector>

#include "audio/EndpointLister.h"

class Logger;

// Which endpoints to list: outputs (their loopback is captured), inputs, or both.
enum EndpointDirection : int { kOutputs = 0, kInputs = 1, kOutputsAndInputs = 2 };

struct AudioDeviceInfo {
    std::string id;    // never empty in a returned list
    std::string name;  // the friendly name, or the id when there is none
};

namespace AudioDevices {

// Lists the active endpoints of `flow` in the platform's order, through a lister made by
// `listerFactory`, saying what it does in `log`. True when the list was obtained (it may still
// be empty); false, with an empty list, otherwise.
bool Enumerate(Logger& log, EndpointDirection flow, std::vector<AudioDeviceInfo>& list,
               EndpointListerFactory listerFactory);
// The same through a lister made beforehand (one that another thread may stop).
bool Enumerate(Logger& log, EndpointDirection flow, std::vector<AudioDeviceInfo>& list,
               EndpointLister& lister);

// "render", "capture", "all", or "???" for any other value.
const char* DataFlowName(int flow);

}  // namespace AudioDevices
