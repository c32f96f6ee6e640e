#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/WasapiLoopbackCapture.h"
#include "pages/AudioPageControls.h"
#include "shell/FormWS2812.h"
#include "visualisation/VuMeter.h"

// The "Audio VU meter" page: the loudness of the captured audio as one bar for the mix, or two
// half-strip bars for the left and right channel, green at the bottom shading to red, with an
// optional blue peak marker.
class TfrmWS2812AudioVisualisation : public FormWS2812 {
    Q_OBJECT
public:
    explicit TfrmWS2812AudioVisualisation(QWidget* parent = nullptr);
    ~TfrmWS2812AudioVisualisation() override;

    // Only remembers the count; the next tick lays the strip out anew.
    void SetLedCount(std::uint32_t count) override;

    // Starts the capture and the write timer; reports a refused start in the status bar.
    void StartMeter();
    // Shows audioVisualisation.gain on the slider and sets the tick interval.
    void ApplyMeterSettings();

    const VuMeter& Meter() const { return meter; }
    const std::vector<std::string>& DeviceIds() const { return deviceIds; }

public slots:
    void cbSourceChange();
    void cbAudioDeviceChange();
    void btnRefreshDevicesClick();
    void btnStartClick();
    void btnStopClick();
    void trbarGainChange();
    void tmrWriteTimer();
    void tmrStartupTimer();

private:
    void UpdateMeter();
    void DrawMeterPreview();
    void FillDeviceList();

    WasapiLoopbackCapture capture;
    VuMeter meter;  // smoothed levels, peaks, hold counters and the full-scale frame
    std::vector<std::string> deviceIds;
    AudioPageControls controls;
};

// The one VU meter page while it exists.
extern TfrmWS2812AudioVisualisation* frmWS2812AudioVisualisation;
