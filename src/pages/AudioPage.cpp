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
    : LedPage(host, captions.title),
      capture(host.Log(), host.Audio().captureSession),
      conf(conf),
      deviceListing(host.Log(), host.Audio().endpointLister) {
    controls = CreateAudioPageControls(this, captions.start, captions.stop);
    controls.sourceComboBox->setCurrentIndex(conf.audioInput ? 1 : 0);

    // Connected only now, so that setting the controls up above changes no setting.
    connect(controls.sourceComboBox, &QComboBox::currentIndexChanged, this,
            &AudioPage::onSourceChanged);
    connect(controls.audioDeviceComboBox, &QComboBox::currentIndexChanged, this,
            &AudioPage::onAudioDeviceChanged);
    connect(controls.refreshDevicesButton, &QPushButton::clicked, this,
            &AudioPage::onRefreshDevicesClicked);
    connect(controls.startButton, &QPushButton::clicked, this, &AudioPage::onStartClicked);
    connect(controls.stopButton, &QPushButton::clicked, this, &AudioPage::onStopClicked);
    connect(controls.gainSlider, &QSlider::valueChanged, this, &AudioPage::onGainChanged);
    connect(controls.writeTimer, &QTimer::timeout, this, &AudioPage::onWriteTimeout);
    connect(controls.startupTimer, &QTimer::timeout, this, &AudioPage::onStartupTimeout);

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
    controls.writeTimer->stop();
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
    // Moving the slider runs onGainChanged, which rounds the stored gain to one decimal.
    controls.gainSlider->setValue(GainToSliderPosition(conf.gain));
    controls.gainValueLabel->setText(GainText(controls.gainSlider->value()));
    controls.writeTimer->setInterval(static_cast<int>(conf.updateIntervalMs));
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
    controls.startButton->setEnabled(false);
    controls.stopButton->setEnabled(true);
}

void AudioPage::onStartClicked() {
    Start();
}

void AudioPage::onStopClicked() {
    // The strip and the preview keep showing the last frame.
    ticking = false;
    controls.writeTimer->stop();
    capture.Stop();
    captureState = CaptureState::Stopped;
    startFailed = false;
    ShowCaptureState({});
    controls.stopButton->setEnabled(false);
    controls.startButton->setEnabled(true);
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
    controls.startButton->setEnabled(!running);
    controls.stopButton->setEnabled(running);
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
    controls.captureStateLabel->setText(CaptureStateText(captureState, reason));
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

void AudioPage::onGainChanged() {
    conf.gain = SliderPositionToGain(controls.gainSlider->value());
    controls.gainValueLabel->setText(GainText(controls.gainSlider->value()));
    host.SettingsChanged();
}

void AudioPage::onAudioDeviceChanged() {
    // Applies at the next start; a running capture keeps its device.
    const int index = controls.audioDeviceComboBox->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < deviceIds.size())
        conf.audioDeviceId = deviceIds[static_cast<std::size_t>(index)];
    host.SettingsChanged();
}

void AudioPage::onSourceChanged() {
    conf.audioInput = controls.sourceComboBox->currentIndex() == 1;
    conf.audioDeviceId.clear();
    FillDeviceList();
    host.SettingsChanged();
}

void AudioPage::onRefreshDevicesClicked() {
    FillDeviceList();
}

void AudioPage::onStartupTimeout() {
    controls.startupTimer->stop();
    FillDeviceList();
}

void AudioPage::FillDeviceList() {
    const unsigned listing = ++requestedListing;
    // The result comes back as a queued call; the page stops the listing before it is gone.
    deviceListing.Begin(conf.audioInput ? kInputs : kOutputs,
                        [this, listing](bool, std::vector<AudioDeviceInfo> devices) {
                            QMetaObject::invokeMethod(
                                this,
                                [this, listing, devices = std::move(devices)] {
                                    DeviceListArrived(listing, devices);
                                },
                                Qt::QueuedConnection);
                        });
}

void AudioPage::DeviceListArrived(unsigned listing, const std::vector<AudioDeviceInfo>& devices) {
    if (listing != requestedListing) return;
    // A failed enumeration leaves the list empty: only "Default" is offered then.
    ShowAudioDeviceList(controls.audioDeviceComboBox, devices, deviceIds, conf.audioDeviceId);
    shownListing = listing;
}

void AudioPage::PacketsArrived() {
    const bool louder = packetsLouder.exchange(false);
    if (!ticking) return;
    if (schedule.PacketArrived(now(), std::chrono::microseconds(packetLengthUs.load()), louder))
        writeTick();
    ArmWriteTimer();
}

void AudioPage::onWriteTimeout() {
    if (!ticking) return;
    if (schedule.FallbackFired(now())) writeTick();
    ArmWriteTimer();
}

void AudioPage::ArmWriteTimer() {
    using namespace std::chrono;
    if (steadyClock) newsGate.WantFrom(schedule.TickableFrom(), schedule.LouderTickableFrom());
    const auto wait = ceil<milliseconds>(schedule.FallbackAt() - now());
    controls.writeTimer->start(static_cast<int>(std::max<milliseconds::rep>(wait.count(), 0)));
}

void AudioPage::writeTick() {
    ++ticks;
    const Ws2812Frame& frame = BuildFrame();
    if (host.IsPageVisible(this)) DrawPreview();
    if (!CheckPortOpenForWrite(host)) return;
    WriteFrameAndReport(host, CapBrightness(frame, conf.maxBrightness));
    // A written frame clears the status bar; a start that failed stays reported there until
    // capture begins.
    if (startFailed) host.SetStatusText(kStartFailedText);
}
