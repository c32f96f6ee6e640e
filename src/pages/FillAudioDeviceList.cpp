/*
 * Enumerates the endpoints of one direction and shows them in an audio page's device box,
 * rebuilding `deviceIds` so that id i always belongs to item i. The enumerating half and the
 * showing half are separate so a page can enumerate off the GUI thread and show the result later.
 */
#include "pages/FillAudioDeviceList.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QString>

#include "audio/AudioDevices.h"

void FillAudioDeviceList(Logger& log, QComboBox* audioDeviceComboBox,
                         EndpointListerFactory listerFactory, std::vector<std::string>& deviceIds,
                         bool captureInput, const std::string& configuredId) {
    // Filled with inputs for the microphone source and with outputs for loopback.
    std::vector<AudioDeviceInfo> devices;
    // A failed enumeration leaves the list empty: only "Default" is offered then.
    AudioDevices::Enumerate(log, captureInput ? kInputs : kOutputs, devices, listerFactory);
    ShowAudioDeviceList(audioDeviceComboBox, devices, deviceIds, configuredId);
}

void ShowAudioDeviceList(QComboBox* audioDeviceComboBox,
                         const std::vector<AudioDeviceInfo>& devices,
                         std::vector<std::string>& deviceIds, const std::string& configuredId) {
    int selected = 0;
    const QSignalBlocker blocker(audioDeviceComboBox);
    // Repaints are paused during the refill and resumed once all items are in.
    audioDeviceComboBox->setUpdatesEnabled(false);
    audioDeviceComboBox->clear();
    deviceIds.clear();

    audioDeviceComboBox->addItem(QStringLiteral("Default"));
    // The empty id pairs with "Default", keeping the ids and the items aligned.
    deviceIds.emplace_back();
    for (const AudioDeviceInfo& device : devices) {
        audioDeviceComboBox->addItem(QString::fromStdString(device.name));
        deviceIds.push_back(device.id);
        // After the push, size - 1 is the index of the item just added; if two devices share the
        // configured id, the later one is selected.
        if (device.id == configuredId) selected = static_cast<int>(deviceIds.size()) - 1;
    }

    audioDeviceComboBox->setUpdatesEnabled(true);
    // Still inside the blocker's scope, so setting the selection emits no change signal either.
    audioDeviceComboBox->setCurrentIndex(selected);
}
