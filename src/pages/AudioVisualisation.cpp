/*
 * The VU meter page as a form: it builds the shared controls and keeps the audio source, device
 * and gain in appSettings.audioVisualisation as the user changes them. Each write-timer tick
 * drains the capture's queued level pairs into the VuMeter, paints the preview while the page is
 * visible and writes the frame, capped to the maximum brightness, when the port is open. Start and
 * Stop only switch the capture, the timer and the two buttons; the device list is filled by the
 * startup timer, on a source change and on Refresh.
 */
#include "pages/AudioVisualisation.h"

#include <optional>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "audio/AudioBackend.h"
#include "pages/FillAudioDeviceList.h"
#include "pages/PreviewImage.h"
#include "settings/Settings.h"
#include "shell/Shell.h"
#include "shell/TabManager.h"
#include "shell/WriteStatus.h"
#include "visualisation/BrightnessCap.h"

// Set by the constructor; the destructor clears it only while it still points at this page.
TfrmWS2812AudioVisualisation* frmWS2812AudioVisualisation = nullptr;

namespace {

constexpr char kStartFailedText[] = "Failed to start audio capture";

// Built anew on every tick, so a changed smoothing, floor or layout setting applies at the next
// tick without a restart.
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

TfrmWS2812AudioVisualisation::TfrmWS2812AudioVisualisation(QWidget* parent)
    : FormWS2812(parent), capture(PlatformAudioBackend().captureSession) {
    setWindowTitle("Audio VU meter");
    tabManager.AddForm(this);
    frmWS2812AudioVisualisation = this;

    controls = CreateAudioPageControls(this, "Start VU meter", "Stop VU meter");
    // Runs before the handlers are connected, so showing the stored source does not clear the
    // configured device.
    controls.cbSource->setCurrentIndex(appSettings.audioVisualisation.audioInput ? 1 : 0);

    // Connected only now, so that setting the controls up above changes no setting.
    connect(controls.cbSource, &QComboBox::currentIndexChanged, this,
            &TfrmWS2812AudioVisualisation::cbSourceChange);
    connect(controls.cbAudioDevice, &QComboBox::currentIndexChanged, this,
            &TfrmWS2812AudioVisualisation::cbAudioDeviceChange);
    connect(controls.btnRefreshDevices, &QPushButton::clicked, this,
            &TfrmWS2812AudioVisualisation::btnRefreshDevicesClick);
    connect(controls.btnStart, &QPushButton::clicked, this,
            &TfrmWS2812AudioVisualisation::btnStartClick);
    connect(controls.btnStop, &QPushButton::clicked, this,
            &TfrmWS2812AudioVisualisation::btnStopClick);
    connect(controls.trbarGain, &QSlider::valueChanged, this,
            &TfrmWS2812AudioVisualisation::trbarGainChange);
    connect(controls.tmrWrite, &QTimer::timeout, this,
            &TfrmWS2812AudioVisualisation::tmrWriteTimer);
    connect(controls.tmrStartup, &QTimer::timeout, this,
            &TfrmWS2812AudioVisualisation::tmrStartupTimer);

    // The slider is connected by now, so this also runs trbarGainChange and stores the gain
    // rounded to one decimal.
    ApplyMeterSettings();
}

TfrmWS2812AudioVisualisation::~TfrmWS2812AudioVisualisation() {
    if (frmWS2812AudioVisualisation == this) frmWS2812AudioVisualisation = nullptr;
    controls.tmrWrite->stop();
    capture.Stop();
}

void TfrmWS2812AudioVisualisation::SetLedCount(std::uint32_t count) {
    // Only read by the tick and the preview, which lay the strip out for the count each time.
    if (count != ledCount) ledCount = count;
}

void TfrmWS2812AudioVisualisation::ApplyMeterSettings() {
    // Moving the slider runs trbarGainChange, which rounds the stored gain to one decimal.
    controls.trbarGain->setValue(GainToSliderPosition(appSettings.audioVisualisation.gain));
    controls.lblGainValue->setText(GainText(controls.trbarGain->value()));
    controls.tmrWrite->setInterval(
        static_cast<int>(appSettings.audioVisualisation.updateIntervalMs));
}

void TfrmWS2812AudioVisualisation::StartMeter() {
    const AudioVisualisationConf& conf = appSettings.audioVisualisation;
    // On a refused start nothing else changes: the timer stays stopped and Start stays enabled, so
    // the user can try again.
    if (!capture.Start(conf.audioDeviceId.c_str(), conf.audioInput)) {
        SetStatusText(kStartFailedText);
        return;
    }
    // Without this the levels and peaks of the earlier run would show in the first frames.
    meter.ResetLevels();
    // Started without an argument, it uses the interval ApplyMeterSettings set.
    controls.tmrWrite->start();
    controls.btnStart->setEnabled(false);
    controls.btnStop->setEnabled(true);
}

void TfrmWS2812AudioVisualisation::btnStartClick() {
    StartMeter();
}

void TfrmWS2812AudioVisualisation::btnStopClick() {
    // The strip and the preview keep showing the last frame.
    controls.tmrWrite->stop();
    capture.Stop();
    controls.btnStop->setEnabled(false);
    controls.btnStart->setEnabled(true);
}

void TfrmWS2812AudioVisualisation::trbarGainChange() {
    appSettings.audioVisualisation.gain = SliderPositionToGain(controls.trbarGain->value());
    controls.lblGainValue->setText(GainText(controls.trbarGain->value()));
}

void TfrmWS2812AudioVisualisation::cbAudioDeviceChange() {
    // Applies at the next start; a running capture keeps its device.
    const int index = controls.cbAudioDevice->currentIndex();
    // Index 0 is "Default" with an empty id; index -1 (an emptied box) or one beyond the ids
    // leaves the setting as it was.
    if (index >= 0 && static_cast<std::size_t>(index) < deviceIds.size())
        appSettings.audioVisualisation.audioDeviceId = deviceIds[static_cast<std::size_t>(index)];
}

void TfrmWS2812AudioVisualisation::cbSourceChange() {
    appSettings.audioVisualisation.audioInput = controls.cbSource->currentIndex() == 1;
    // An id from the other direction would match no listed endpoint, so the choice falls back to
    // "Default" before the refill.
    appSettings.audioVisualisation.audioDeviceId.clear();
    FillDeviceList();
}

void TfrmWS2812AudioVisualisation::btnRefreshDevicesClick() {
    FillDeviceList();
}

void TfrmWS2812AudioVisualisation::tmrStartupTimer() {
    controls.tmrStartup->stop();
    FillDeviceList();
}

void TfrmWS2812AudioVisualisation::tmrWriteTimer() {
    UpdateMeter();
}

void TfrmWS2812AudioVisualisation::FillDeviceList() {
    FillAudioDeviceList(controls.cbAudioDevice, PlatformAudioBackend().endpointLister, deviceIds,
                        appSettings.audioVisualisation.audioInput,
                        appSettings.audioVisualisation.audioDeviceId);
}

void TfrmWS2812AudioVisualisation::UpdateMeter() {
    // Only the newest pair counts; the older ones of this tick are dropped.
    std::optional<LevelPair> newest;
    // Each popped pair overwrites the last; with none queued `newest` stays empty and the meter
    // gets no reading this tick.
    float left = 0.0f;
    float right = 0.0f;
    while (capture.PopLevels(left, right)) newest = LevelPair{left, right};

    const AudioVisualisationConf& conf = appSettings.audioVisualisation;
    meter.Update(newest, ledCount, MeterOptions(conf));

    // The strip is written whether or not the preview is painted.
    if (IsPageVisible(this)) DrawMeterPreview();
    // A closed port skips only the write; the meter has already advanced, so its smoothing keeps
    // pace with the ticks.
    if (!CheckPortOpenForWrite()) return;
    // The meter's frame is at full brightness; only the written copy is capped, while the preview
    // shows the frame uncapped.
    WriteFrameAndReport(CapBrightness(meter.Frame(), conf.maxBrightness));
}

void TfrmWS2812AudioVisualisation::DrawMeterPreview() {
    controls.image->Draw(
        MeterPreview(meter.Frame(), ledCount, controls.image->width(), controls.image->height()));
}
