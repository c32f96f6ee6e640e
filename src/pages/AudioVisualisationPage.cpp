/*
 * The VU meter as an AudioPage: the base runs the capture, the ticks and the device list, and this
 * page turns each tick's newest level pair into the VuMeter frame and paints it into the preview.
 */
#include "pages/AudioVisualisationPage.h"

#include <optional>

#include "pages/PreviewImage.h"
#include "settings/Settings.h"
#include "shell/PageHost.h"

namespace {

VuMeterOptions MeterOptions(const AudioVisualisationConf& conf) {
    VuMeterOptions options;
    options.smoothingPct = conf.smoothingPct;
    options.gain = conf.gain;
    options.meterFloorDb = conf.meterFloorDb;
    options.layout.peakDetect = conf.peakDetect;
    options.layout.stereoSeparate = conf.stereoSeparate;
    options.layout.stereoDirection = conf.stereoDirection;
    return options;
}

}  // namespace

AudioVisualisationPage::AudioVisualisationPage(PageHost& host)
    : AudioPage(host, {"Audio VU meter", "Start VU meter", "Stop VU meter"},
                host.AppSettings().audioVisualisation) {
    // A preview that becomes visible shows the current frame at once instead of waiting for a
    // tick.
    connect(controls.image, &PreviewImage::Shown, this, [this] { DrawPreview(); });
}

void AudioVisualisationPage::ResetAnalysis() {
    meter.ResetLevels();
}

const Ws2812Frame& AudioVisualisationPage::BuildFrame() {
    // Only the newest pair counts; the older ones of this tick are dropped.
    std::optional<LevelPair> newest;
    float left = 0.0f;
    float right = 0.0f;
    // Drained on every tick even when replaced below, since draining also records packet arrival
    // for CaptureDelivering.
    if (DrainLevels(left, right)) newest = LevelPair{left, right};
    // An interrupted capture is silence: the bars fall with their usual timing.
    if (!CaptureDelivering()) newest = LevelPair{0.0f, 0.0f};

    // Options come from the settings on each tick, so a change applies without restarting the
    // capture.
    meter.Update(newest, ledCount, MeterOptions(settings.audioVisualisation));
    return meter.Frame();
}

void AudioVisualisationPage::DrawPreview() {
    controls.image->ShowFrame(meter.Frame(), {PreviewLayout::Kind::kMeter, ledCount});
}
