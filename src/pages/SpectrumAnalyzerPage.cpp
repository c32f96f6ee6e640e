#include "pages/SpectrumAnalyzerPage.h"

#include "pages/PreviewImage.h"
#include "settings/Settings.h"
#include "shell/PageHost.h"

namespace {

SpectrumOptions AnalyzerOptions(const SpectrumAnalyzerConf& conf) {
    SpectrumOptions options;
    options.ledsPerBand = conf.ledsPerBand;
    options.peakDetect = conf.peakDetect;
    options.alternateDirection = conf.alternateDirection;
    options.minFreqHz = conf.minFreqHz;
    options.maxFreqHz = conf.maxFreqHz;
    options.bands.smoothingPct = conf.smoothingPct;
    options.bands.gain = conf.gain;
    options.bands.meterFloorDb = conf.meterFloorDb;
    return options;
}

}  // namespace

SpectrumAnalyzerPage::SpectrumAnalyzerPage(PageHost& host)
    : AudioPage(host, {"Audio Spectrum Analyzer", "Start analyzer", "Stop analyzer"},
                host.AppSettings().spectrumAnalyzer) {
    connect(controls.image, &PreviewImage::Shown, this, [this] { DrawPreview(); });
    // Only the samples are analysed.
    capture.SetLevelsWanted(false);
}

void SpectrumAnalyzerPage::ResetAnalysis() {
    display.ResetBandState();
}

const Ws2812Frame& SpectrumAnalyzerPage::BuildFrame() {
    // No pairs are queued; draining notes whether packets came since the last tick.
    float left = 0.0f;
    float right = 0.0f;
    DrainLevels(left, right);

    // An interrupted capture gives no samples, which the analysis takes as silence: the bands
    // fall with their usual timing instead of repeating the last picture.
    const bool delivering = CaptureDelivering();
    display.Update(ledCount, AnalyzerOptions(settings.spectrumAnalyzer),
                   [this, delivering](float* destination, unsigned maxCount, unsigned& sampleRate,
                                      std::uint64_t& serial) -> unsigned {
                       if (!delivering) {
                           sampleRate = 0;
                           return 0;
                       }
                       return capture.GetLatestSamples(destination, maxCount, sampleRate, serial);
                   });
    return display.Frame();
}

void SpectrumAnalyzerPage::DrawPreview() {
    const SpectrumAnalyzerConf& conf = settings.spectrumAnalyzer;
    controls.image->ShowFrame(display.Frame(), {PreviewLayout::Kind::kSpectrum, ledCount,
                                                conf.ledsPerBand, conf.alternateDirection});
}
