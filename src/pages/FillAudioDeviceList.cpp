#include "pages/FillAudioDeviceList.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QString>

#include "audio/WasapiDevices.h"

void FillAudioDeviceList(QComboBox* cbAudioDevice, EndpointListerFactory listerFactory,
                         std::vector<std::string>& deviceIds, bool captureInput,
                         const std::string& configuredId) {
    std::vector<WasapiDeviceInfo> devices;
    // A failed enumeration leaves the list empty: only "Default" is offered then.
    WasapiDevices::Enumerate(captureInput ? kInputs : kOutputs, devices, listerFactory);
    ShowAudioDeviceList(cbAudioDevice, devices, deviceIds, configuredId);
}

void ShowAudioDeviceList(QComboBox* cbAudioDevice, const std::vector<WasapiDeviceInfo>& devices,
                         std::vector<std::string>& deviceIds, const std::string& configuredId) {
    int selected = 0;
    const QSignalBlocker blocker(cbAudioDevice);
    cbAudioDevice->setUpdatesEnabled(false);
    cbAudioDevice->clear();
    deviceIds.clear();

    cbAudioDevice->addItem(QStringLiteral("Default"));
    deviceIds.emplace_back();
    for (const WasapiDeviceInfo& device : devices) {
        cbAudioDevice->addItem(QString::fromStdString(device.name));
        deviceIds.push_back(device.id);
        if (device.id == configuredId) selected = static_cast<int>(deviceIds.size()) - 1;
    }

    cbAudioDevice->setUpdatesEnabled(true);
    cbAudioDevice->setCurrentIndex(selected);
}
