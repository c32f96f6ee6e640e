#pragma once

#include "pages/AudioPage.h"
#include "visualisation/VuMeter.h"

// The "Audio VU meter" page: the loudness of the captured audio as one bar for the mix, or two
// half-strip bars for the left and right channel, green at the bottom shading to red, with an
// optional blue peak marker.
class AudioVisualisationPage : public AudioPage {
    Q_OBJECT
public:
    explicit AudioVisualisationPage(PageHost& host);

    void StartMeter() { Start(); }
    void ApplyMeterSettings() { ApplySettings(); }

    const VuMeter& Meter() const { return meter; }

protected:
    void ResetAnalysis() override;
    const Ws2812Frame& BuildFrame() override;
    void DrawPreview() override;

private:
    VuMeter meter;  // smoothed levels, peaks, hold counters and the full-scale frame
};
