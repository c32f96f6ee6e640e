#pragma once

#include "pages/AudioPage.h"
#include "visualisation/SpectrumDisplay.h"

// The "Audio Spectrum Analyzer" page: the spectrum of the captured audio as a row of bars, one
// per logarithmic frequency band, with optional peak markers and serpentine wiring.
class TfrmWS2812SpectrumAnalyzer : public AudioPage {
    Q_OBJECT
public:
    explicit TfrmWS2812SpectrumAnalyzer(PageHost& host);

    void StartAnalyzer() { Start(); }
    void ApplySpectrumSettings() { ApplySettings(); }

    const SpectrumDisplay& Display() const { return display; }

protected:
    void ResetAnalysis() override;
    const Ws2812Frame& BuildFrame() override;
    void DrawPreview() override;

private:
    SpectrumDisplay display;  // window, FFT buffers, per-band state and the full-scale frame
};
