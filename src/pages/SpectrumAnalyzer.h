#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/WasapiLoopbackCapture.h"
#include "pages/AudioPageControls.h"
#include "shell/FormWS2812.h"
#include "visualisation/SpectrumDisplay.h"

// The "Audio Spectrum Analyzer" page: the spectrum of the captured audio as a row of bars, one
// per logarithmic frequency band, with optional peak markers and serpentine wiring.
class TfrmWS2812SpectrumAnalyzer : public FormWS2812 {
    Q_OBJECT
public:
    explicit TfrmWS2812SpectrumAnalyzer(QWidget* parent = nullptr);
    ~TfrmWS2812SpectrumAnalyzer() override;

    // Only remembers the count; the next tick lays the strip out anew.
    void SetLedCount(std::uint32_t count) override;

    // Starts the capture and the write timer; reports a refused start in the status bar.
    void StartAnalyzer();
    // Shows spectrumAnalyzer.gain on the slider and sets the tick interval.
    void ApplySpectrumSettings();

    const SpectrumDisplay& Display() const { return display; }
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
    void UpdateSpectrum();
    void DrawPreview();
    void FillDeviceList();

    WasapiLoopbackCapture capture;
    SpectrumDisplay display;  // window, FFT buffers, per-band state and the full-scale frame
    std::vector<std::string> deviceIds;
    AudioPageControls controls;
};

// The one spectrum analyzer page while it exists.
extern TfrmWS2812SpectrumAnalyzer* frmWS2812SpectrumAnalyzer;
