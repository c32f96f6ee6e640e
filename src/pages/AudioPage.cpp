#include "pages/AudioPage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "pages/FillAudioDeviceList.h"
#include "settings/Settings.h"
#include "shell/PageHost.h"
#include "shell/WriteStatus.h"
#include "visualisation/BrightnessCap.h"

namespace {

constexpr char kStartFailedText[] = "Failed to start audio capture";

}  // namespace

AudioPage::AudioPage(PageHost& host, const Captions& captions, AudioCaptureConf& conf)
    : FormWS2812(host, captions.title), capture(host.Audio().captureSession), conf(conf) {
    controls = CreateAudioPageControls(this, captions.start, captions.stop);
    controls.cbSource->setCurrentIndex(conf.audioInput ? 1 : 0);

    // Connected only now, so that setting the controls up above changes no setting.
    connect(controls.cbSource, &QComboBox::currentIndexChanged, this, &AudioPage::cbSourceChange);
    connect(controls.cbAudioDevice, &QComboBox::currentIndexChanged, this,
            &AudioPage::cbAudioDeviceChange);
    connect(controls.btnRefreshDevices, &QPushButton::clicked, this,
            &AudioPage::btnRefreshDevicesClick);
    connect(controls.btnStart, &QPushButton::clicked, this, &AudioPage::btnStartClick);
    connect(controls.btnStop, &QPushButton::clicked, this, &AudioPage::btnStopClick);
    connect(controls.trbarGain, &QSlider::valueChanged, this, &AudioPage::trbarGainChange);
    connect(controls.tmrWrite, &QTimer::timeout, this, &AudioPage::tmrWriteTimer);
    connect(controls.tmrStartup, &QTimer::timeout, this, &AudioPage::tmrStartupTimer);

    ApplySettings();
}

AudioPage::~AudioPage() {
    controls.tmrWrite->stop();
    capture.Stop();
}

void AudioPage::SetLedCount(std::uint32_t count) {
    if (count != ledCount) ledCount = count;
}

void AudioPage::StartIfSetToStartByItself() {
    if (conf.autoStart) Start();
}

void AudioPage::ApplySettings() {
    // Moving the slider runs trbarGainChange, which rounds the stored gain to one decimal.
    controls.trbarGain->setValue(GainToSliderPosition(conf.gain));
    controls.lblGainValue->setText(GainText(controls.trbarGain->value()));
    controls.tmrWrite->setInterval(static_cast<int>(conf.updateIntervalMs));
}

void AudioPage::Start() {
    if (!capture.Start(conf.audioDeviceId.c_str(), conf.audioInput)) {
        host.SetStatusText(kStartFailedText);
        return;
    }
    ResetAnalysis();
    controls.tmrWrite->start();
    controls.btnStart->setEnabled(false);
    controls.btnStop->setEnabled(true);
}

void AudioPage::btnStartClick() {
    Start();
}

void AudioPage::btnStopClick() {
    // The strip and the preview keep showing the last frame.
    controls.tmrWrite->stop();
    capture.Stop();
    controls.btnStop->setEnabled(false);
    controls.btnStart->setEnabled(true);
}

void AudioPage::trbarGainChange() {
    conf.gain = SliderPositionToGain(controls.trbarGain->value());
    controls.lblGainValue->setText(GainText(controls.trbarGain->value()));
    host.SettingsChanged();
}

void AudioPage::cbAudioDeviceChange() {
    // Applies at the next start; a running capture keeps its device.
    const int index = controls.cbAudioDevice->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < deviceIds.size())
        conf.audioDeviceId = deviceIds[static_cast<std::size_t>(index)];
    host.SettingsChanged();
}

void AudioPage::cbSourceChange() {
    conf.audioInput = controls.cbSource->currentIndex() == 1;
    conf.audioDeviceId.clear();
    FillDeviceList();
    host.SettingsChanged();
}

void AudioPage::btnRefreshDevicesClick() {
    FillDeviceList();
}

void AudioPage::tmrStartupTimer() {
    controls.tmrStartup->stop();
    FillDeviceList();
}

void AudioPage::FillDeviceList() {
    FillAudioDeviceList(controls.cbAudioDevice, host.Audio().endpointLister, deviceIds,
                        conf.audioInput, conf.audioDeviceId);
}

void AudioPage::tmrWriteTimer() {
    const Ws2812Frame& frame = BuildFrame();
    if (host.IsPageVisible(this)) DrawPreview();
    if (!CheckPortOpenForWrite(host)) return;
    WriteFrameAndReport(host, CapBrightness(frame, conf.maxBrightness));
}
