/*
 * Runs the analyzer page. The constructor builds the audio controls, registers the page globally
 * and with the tab manager, and connects the controls to handlers that write into
 * appSettings.spectrumAnalyzer. It then applies the stored gain and update interval. StartAnalyzer
 * opens the capture with the stored device and input choice, resets band state and starts the
 * write timer. Each tick drains the level queue, feeds the latest samples to the display, redraws
 * the preview when the page is visible, and writes the brightness-capped frame when the port is
 * open.
 */
#include "pages/SpectrumAnalyzer.h"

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

// Set by the constructor; the destructor clears it only while it still points at that page, so a
// pointer to a newer page is left in place.
TfrmWS2812SpectrumAnalyzer* frmWS2812SpectrumAnalyzer = nullptr;

namespace {

constexpr char kStartFailedText[] = "Failed to start audio capture";

// Copies the stored settings into the options that one Update call takes; it is built anew on
// every tick, so a changed setting applies from the next tick on.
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

TfrmWS2812SpectrumAnalyzer::TfrmWS2812SpectrumAnalyzer(QWidget* parent)
    : FormWS2812(parent), capture(PlatformAudioBackend().captureSession) {
    setWindowTitle("Audio Spectrum Analyzer");
    tabManager.AddForm(this);
    frmWS2812SpectrumAnalyzer = this;

    controls = CreateAudioPageControls(this, "Start analyzer", "Stop analyzer");
    // Index 1 of the source box stands for audio input and index 0 for the other source;
    // cbSourceChange reads the index back the same way.
    controls.cbSource->setCurrentIndex(appSettings.spectrumAnalyzer.audioInput ? 1 : 0);

    // Connected only now, so that setting the controls up above changes no setting.
    connect(controls.cbSource, &QComboBox::currentIndexChanged, this,
            &TfrmWS2812SpectrumAnalyzer::cbSourceChange);
    connect(controls.cbAudioDevice, &QComboBox::currentIndexChanged, this,
            &TfrmWS2812SpectrumAnalyzer::cbAudioDeviceChange);
    connect(controls.btnRefreshDevices, &QPushButton::clicked, this,
            &TfrmWS2812SpectrumAnalyzer::btnRefreshDevicesClick);
    connect(controls.btnStart, &QPushButton::clicked, this,
            &TfrmWS2812SpectrumAnalyzer::btnStartClick);
    connect(controls.btnStop, &QPushButton::clicked, this,
            &TfrmWS2812SpectrumAnalyzer::btnStopClick);
    connect(controls.trbarGain, &QSlider::valueChanged, this,
            &TfrmWS2812SpectrumAnalyzer::trbarGainChange);
    connect(controls.tmrWrite, &QTimer::timeout, this, &TfrmWS2812SpectrumAnalyzer::tmrWriteTimer);
    connect(controls.tmrStartup, &QTimer::timeout, this,
            &TfrmWS2812SpectrumAnalyzer::tmrStartupTimer);

    // Sets the gain slider, its label and the write timer's interval from the stored settings
    // before the first start.
    ApplySpectrumSettings();
}

TfrmWS2812SpectrumAnalyzer::~TfrmWS2812SpectrumAnalyzer() {
    if (frmWS2812SpectrumAnalyzer == this) frmWS2812SpectrumAnalyzer = nullptr;
    // The timer is stopped before the capture, so no tick pops levels or samples from a stopped
    // capture.
    controls.tmrWrite->stop();
    capture.Stop();
}

void TfrmWS2812SpectrumAnalyzer::SetLedCount(std::uint32_t count) {
    // The new count is only stored; the next tick builds a frame of that size.
    if (count != ledCount) ledCount = count;
}

void TfrmWS2812SpectrumAnalyzer::ApplySpectrumSettings() {
    // Moving the slider runs trbarGainChange, which rounds the stored gain to one decimal.
    controls.trbarGain->setValue(GainToSliderPosition(appSettings.spectrumAnalyzer.gain));
    controls.lblGainValue->setText(GainText(controls.trbarGain->value()));
    // The interval is in milliseconds; AudioCaptureConf::SharedFromJson keeps a loaded value
    // within 15..100.
    controls.tmrWrite->setInterval(static_cast<int>(appSettings.spectrumAnalyzer.updateIntervalMs));
}

void TfrmWS2812SpectrumAnalyzer::StartAnalyzer() {
    const SpectrumAnalyzerConf& conf = appSettings.spectrumAnalyzer;
    // On failure the timer and the buttons stay as they were, and only the status text changes.
    if (!capture.Start(conf.audioDeviceId.c_str(), conf.audioInput)) {
        SetStatusText(kStartFailedText);
        return;
    }
    // Band state is cleared so that a new run does not start from the levels of the previous one.
    display.ResetBandState();
    controls.tmrWrite->start();
    controls.btnStart->setEnabled(false);
    controls.btnStop->setEnabled(true);
}

void TfrmWS2812SpectrumAnalyzer::btnStartClick() {
    StartAnalyzer();
}

void TfrmWS2812SpectrumAnalyzer::btnStopClick() {
    // The strip and the preview keep showing the last frame.
    controls.tmrWrite->stop();
    capture.Stop();
    controls.btnStop->setEnabled(false);
    controls.btnStart->setEnabled(true);
}

void TfrmWS2812SpectrumAnalyzer::trbarGainChange() {
    // Stores the gain that the slider position maps to, so the saved value follows the slider's
    // steps.
    appSettings.spectrumAnalyzer.gain = SliderPositionToGain(controls.trbarGain->value());
    controls.lblGainValue->setText(GainText(controls.trbarGain->value()));
}

void TfrmWS2812SpectrumAnalyzer::cbAudioDeviceChange() {
    // Applies at the next start; a running capture keeps its device.
    const int index = controls.cbAudioDevice->currentIndex();
    // An index of -1 (an empty box) or one past deviceIds leaves the stored id as it was.
    if (index >= 0 && static_cast<std::size_t>(index) < deviceIds.size())
        appSettings.spectrumAnalyzer.audioDeviceId = deviceIds[static_cast<std::size_t>(index)];
}

void TfrmWS2812SpectrumAnalyzer::cbSourceChange() {
    appSettings.spectrumAnalyzer.audioInput = controls.cbSource->currentIndex() == 1;
    // A device id chosen for one source is dropped when the source changes, so the refill is given
    // an empty id.
    appSettings.spectrumAnalyzer.audioDeviceId.clear();
    FillDeviceList();
}

void TfrmWS2812SpectrumAnalyzer::btnRefreshDevicesClick() {
    FillDeviceList();
}

void TfrmWS2812SpectrumAnalyzer::tmrStartupTimer() {
    // Stopped first, so the device list is filled once after startup.
    controls.tmrStartup->stop();
    FillDeviceList();
}

void TfrmWS2812SpectrumAnalyzer::tmrWriteTimer() {
    UpdateSpectrum();
}

void TfrmWS2812SpectrumAnalyzer::FillDeviceList() {
    FillAudioDeviceList(controls.cbAudioDevice, PlatformAudioBackend().endpointLister, deviceIds,
                        appSettings.spectrumAnalyzer.audioInput,
                        appSettings.spectrumAnalyzer.audioDeviceId);
}

void TfrmWS2812SpectrumAnalyzer::UpdateSpectrum() {
    // Only the samples are analysed; draining the pairs keeps the engine's queue from filling.
    float left = 0.0f;
    float right = 0.0f;
    while (capture.PopLevels(left, right)) {
    }

    const SpectrumAnalyzerConf& conf = appSettings.spectrumAnalyzer;
    // The lambda lets Update pull up to maxCount of the newest samples from the capture, along
    // with their sample rate.
    display.Update(ledCount, AnalyzerOptions(conf),
                   [this](float* destination, unsigned maxCount, unsigned& sampleRate) {
                       return capture.GetLatestSamples(destination, maxCount, sampleRate);
                   });

    // The preview is drawn before the port check, so it keeps updating when no port is open.
    if (IsPageVisible(this)) DrawPreview();
    if (!CheckPortOpenForWrite()) return;
    // The display keeps the full-scale frame; only the copy sent to the strip is capped by
    // maxBrightness, which loading keeps within 2..255.
    WriteFrameAndReport(CapBrightness(display.Frame(), conf.maxBrightness));
}

void TfrmWS2812SpectrumAnalyzer::DrawPreview() {
    const SpectrumAnalyzerConf& conf = appSettings.spectrumAnalyzer;
    // Sized to the image widget's current width and height on every tick, so the preview follows
    // the widget's size.
    controls.image->Draw(SpectrumPreview(display.Frame(), ledCount, conf.ledsPerBand,
                                         conf.alternateDirection, controls.image->width(),
                                         controls.image->height()));
}
