#include "pages/AudioPage.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QMetaObject>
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
// Without a packet for this long a capture counts as interrupted (packets come every 10 ms).
constexpr std::uint32_t kSilentAfterMs = 250;

}  // namespace

AudioPage::AudioPage(PageHost& host, const Captions& captions, AudioCaptureConf& conf)
    : FormWS2812(host, captions.title),
      capture(host.Audio().captureSession),
      conf(conf),
      deviceListing(host.Audio().endpointLister) {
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
    connect(controls.tmrWrite, &QTimer::timeout, this, &AudioPage::WriteTimerFired);
    connect(controls.tmrStartup, &QTimer::timeout, this, &AudioPage::tmrStartupTimer);

    // The capture thread's reports reach this page as queued calls on its own thread. The
    // engine stops (and joins its thread) before the page is gone, and a call still queued
    // then is dropped with the page.
    capture.SetReportHandler([this](const CaptureReport& report) {
        QMetaObject::invokeMethod(
            this, [this, report] { CaptureReported(report); }, Qt::QueuedConnection);
    });
    capture.SetPacketHandler([this](std::chrono::microseconds length, bool louder) {
        packetLengthUs = length.count();
        if (!newsGate.Wanted(AudioTickSchedule::Clock::now(), louder)) return;
        // Set before the news is queued, so that the call that takes the news finds it.
        if (louder) packetsLouder = true;
        if (packetNewsQueued.exchange(true)) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                packetNewsQueued = false;
                PacketsArrived();
            },
            Qt::QueuedConnection);
    });

    ApplySettings();
}

AudioPage::~AudioPage() {
    controls.tmrWrite->stop();
    capture.Stop();
    deviceListing.Stop();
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
    schedule.SetInterval(std::chrono::milliseconds(conf.updateIntervalMs));
    if (ticking) ArmWriteTimer();
}

void AudioPage::Start() {
    if (!capture.Start(conf.audioDeviceId.c_str(), conf.audioInput)) {
        host.SetStatusText(kStartFailedText);
        return;
    }
    captureState = CaptureState::Starting;
    capturedThisRun = false;
    startFailed = false;
    ticksWithoutPackets = 0;
    ShowCaptureState({});
    ResetAnalysis();
    ticking = true;
    schedule.Start(now(), std::chrono::milliseconds(conf.updateIntervalMs));
    ArmWriteTimer();
    controls.btnStart->setEnabled(false);
    controls.btnStop->setEnabled(true);
}

void AudioPage::btnStartClick() {
    Start();
}

void AudioPage::btnStopClick() {
    // The strip and the preview keep showing the last frame.
    ticking = false;
    controls.tmrWrite->stop();
    capture.Stop();
    captureState = CaptureState::Stopped;
    startFailed = false;
    ShowCaptureState({});
    controls.btnStop->setEnabled(false);
    controls.btnStart->setEnabled(true);
}

void AudioPage::CaptureReported(const CaptureReport& report) {
    // Late reports of a run that was stopped meanwhile.
    if (report.run != capture.CurrentRun() || captureState == CaptureState::Stopped) return;
    captureState = report.state;
    const bool waiting = report.state == CaptureState::WaitingForServer ||
                         report.state == CaptureState::WaitingForDevice;
    if (report.state == CaptureState::Capturing) {
        capturedThisRun = true;
        startFailed = false;
        ticksWithoutPackets = 0;
    } else if (waiting && !capturedThisRun && !startFailed) {
        // The cause is in the log; the engine keeps trying while the page stays started.
        startFailed = true;
        host.SetStatusText(kStartFailedText);
    }
    ShowCaptureState(report.reason);
    const bool running = report.state != CaptureState::Stopped;
    controls.btnStart->setEnabled(!running);
    controls.btnStop->setEnabled(running);
}

QString AudioPage::CaptureStateText(CaptureState state, const std::string& reason) {
    QString text;
    switch (state) {
        case CaptureState::Starting:
            return QStringLiteral("Starting capture");
        case CaptureState::Capturing:
            return QStringLiteral("Capturing");
        case CaptureState::WaitingForServer:
            text = QStringLiteral("Waiting for the sound server");
            break;
        case CaptureState::WaitingForDevice:
            text = QStringLiteral("Waiting for the audio device");
            break;
        case CaptureState::Stopped:
            return QStringLiteral("Stopped");
    }
    if (!reason.empty()) text += QStringLiteral(" (%1)").arg(QString::fromStdString(reason));
    return text;
}

void AudioPage::ShowCaptureState(const std::string& reason) {
    controls.lblCaptureState->setText(CaptureStateText(captureState, reason));
}

bool AudioPage::DrainLevels(float& left, float& right) {
    bool any = false;
    while (capture.PopLevels(left, right)) any = true;
    // Packets, not pairs: a page that switched the levels off gets none.
    const std::uint64_t packets = capture.PacketsTaken();
    ticksWithoutPackets = packets != packetsSeen ? 0 : ticksWithoutPackets + 1;
    packetsSeen = packets;
    return any;
}

bool AudioPage::CaptureDelivering() const {
    if (captureState != CaptureState::Capturing) return false;
    const std::uint64_t quietMs =
        std::uint64_t{ticksWithoutPackets} * std::max<std::uint32_t>(conf.updateIntervalMs, 1);
    return quietMs < kSilentAfterMs;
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
    const unsigned listing = ++requestedListing;
    // The result comes back as a queued call; the page stops the listing before it is gone.
    deviceListing.Begin(conf.audioInput ? kInputs : kOutputs,
                        [this, listing](bool, std::vector<WasapiDeviceInfo> devices) {
                            QMetaObject::invokeMethod(
                                this,
                                [this, listing, devices = std::move(devices)] {
                                    DeviceListArrived(listing, devices);
                                },
                                Qt::QueuedConnection);
                        });
}

void AudioPage::DeviceListArrived(unsigned listing, const std::vector<WasapiDeviceInfo>& devices) {
    if (listing != requestedListing) return;
    // A failed enumeration leaves the list empty: only "Default" is offered then.
    ShowAudioDeviceList(controls.cbAudioDevice, devices, deviceIds, conf.audioDeviceId);
    shownListing = listing;
}

void AudioPage::PacketsArrived() {
    const bool louder = packetsLouder.exchange(false);
    if (!ticking) return;
    if (schedule.PacketArrived(now(), std::chrono::microseconds(packetLengthUs.load()), louder))
        tmrWriteTimer();
    ArmWriteTimer();
}

void AudioPage::WriteTimerFired() {
    if (!ticking) return;
    if (schedule.FallbackFired(now())) tmrWriteTimer();
    ArmWriteTimer();
}

void AudioPage::ArmWriteTimer() {
    using namespace std::chrono;
    if (steadyClock) newsGate.WantFrom(schedule.TickableFrom(), schedule.LouderTickableFrom());
    const auto wait = ceil<milliseconds>(schedule.FallbackAt() - now());
    controls.tmrWrite->start(static_cast<int>(std::max<milliseconds::rep>(wait.count(), 0)));
}

void AudioPage::tmrWriteTimer() {
    ++ticks;
    const Ws2812Frame& frame = BuildFrame();
    if (host.IsPageVisible(this)) DrawPreview();
    if (!CheckPortOpenForWrite(host)) return;
    WriteFrameAndReport(host, CapBrightness(frame, conf.maxBrightness));
    // A written frame clears the status bar; a start that failed stays reported there until
    // capture begins.
    if (startFailed) host.SetStatusText(kStartFailedText);
}
