#pragma once

#include "pages/AudioPage.h"
#include "visualisation/SpectrumDisplay.h"

// The "Audio Spectrum Analyzer" page: the spectrum of the captured audio as a row of bars, one
// per logarithmic frequency band, with optional peak markers and serpentine wiring.
class SpectrumAnalyzerPage : public AudioPage {
    Q_OBJECT
public:
    explicit SpectrumAnalyzerPage(PageHost& host);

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
