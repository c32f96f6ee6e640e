#pragma once

#include <string>
#include <vector>

#include "audio/AudioDevices.h"
#include "audio/EndpointLister.h"

class Logger;
class QComboBox;

// Refills an audio page's device choice from the endpoints `listerFactory`'s lister reports: item 0
// "Default" (empty id), then the endpoints of the direction with their ids in `deviceIds`, item for
// item. Selects the endpoint whose id equals `configuredId`, else "Default"; `configuredId` itself
// is never changed. The box emits no change signals while it is refilled, so a page's change
// handler does not mistake the refill for the user's choice.
void FillAudioDeviceList(Logger& log, QComboBox* audioDeviceComboBox,
                         EndpointListerFactory listerFactory, std::vector<std::string>& deviceIds,
                         bool captureInput, const std::string& configuredId);

// The second half of FillAudioDeviceList, for a list enumerated elsewhere (off the GUI thread).
void ShowAudioDeviceList(QComboBox* audioDeviceComboBox,
                         const std::vector<AudioDeviceInfo>& devices,
                         std::vector<std::string>& deviceIds, const std::string& configuredId);
