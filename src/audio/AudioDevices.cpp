/*
 * Lists endpoints through a platform lister: it connects, asks for the outputs, the inputs or
 * both, and copies the reply into AudioDeviceInfo entries, logging each step. A failed connection
 * or listing leaves the list empty and the result false. The factory overload builds a lister and
 * hands it to the other overload.
 */
#include "audio/AudioDevices.h"

#include "audio/CaptureLogTexts.h"
#include "log/Log.h"

namespace AudioDevices {

const char* DataFlowName(int flow) {
    switch (flow) {
        case kOutputs:
            return "render";
        case kInputs:
            return "capture";
        case kOutputsAndInputs:
            return "all";
        default:
            return "???";
    }
}

bool Enumerate(Logger& log, EndpointDirection flow, std::vector<AudioDeviceInfo>& list,
               EndpointListerFactory listerFactory) {
    // The lister lives only for this call, so no other thread holds it to stop it.
    std::unique_ptr<EndpointLister> lister = listerFactory();
    return Enumerate(log, flow, list, *lister);
}

bool Enumerate(Logger& log, EndpointDirection flow, std::vector<AudioDeviceInfo>& list,
               EndpointLister& lister) {
    const CaptureLogTexts& texts = PlatformCaptureLogTexts();
    // Cleared first, so every false return, a failed Connect included, leaves the list empty.
    list.clear();
    bool result = false;
    std::string error;
    std::vector<ListedEndpoint> endpoints;

    if (!lister.Connect(error)) {
        log.Print(LogLevel::kError, "%sConnecting to the sound server failed: %s\n",
                  texts.devicesTag, error.c_str());
    } else {
        log.Print(LogLevel::kDebug, "%sEnumerating [%s] devices\n", texts.devicesTag,
                  DataFlowName(flow));
        const bool outputs = flow == kOutputs || flow == kOutputsAndInputs;
        const bool inputs = flow == kInputs || flow == kOutputsAndInputs;
        if (!lister.List(outputs, inputs, endpoints, error)) {
            log.Print(LogLevel::kError, texts.listFailed, error.c_str());
        } else {
            log.Print(LogLevel::kDebug, "%sDevices count = %u\n", texts.devicesTag,
                      static_cast<unsigned>(endpoints.size()));
            for (ListedEndpoint& endpoint : endpoints) {
                // An endpoint without an id could never be opened again: it is left out.
                if (endpoint.id.empty()) continue;
                // A missing name shows the id: {id "x", name ""} becomes {"x", "x"}.
                if (endpoint.name.empty()) endpoint.name = endpoint.id;
                list.push_back({std::move(endpoint.id), std::move(endpoint.name)});
            }
            result = true;
        }
    }
    log.Print(LogLevel::kDebug, "%sEnumeration finished\n", texts.devicesTag);
    return result;
}

}  // namespace AudioDevices
