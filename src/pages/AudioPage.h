#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "audio/CaptureEngine.h"
#include "audio/CaptureReport.h"
#include "audio/EndpointListing.h"
#include "common/Ws2812Color.h"
#include "modes/AudioTickSchedule.h"
#include "modes/PacketNewsGate.h"
#include "pages/AudioPageControls.h"
#include "shell/LedPage.h"

struct AudioCaptureConf;

// What the two audio pages share: the audio source and device choice, start and stop of the
// capture, the gain slider, the tick and the preview. A page supplies its captions, its
// settings record and its analysis (BuildFrame, DrawPreview).
// The page ticks when capture packets arrive, once per update interval on average; the write
// timer ticks it while none arrive (see AudioTickSchedule).
class AudioPage : public LedPage {
    Q_OBJECT
public:
    struct Captions {
        QString title;
        QString start;
        QString stop;
    };

    AudioPage(PageHost& host, const Captions& captions, AudioCaptureConf& conf);
    ~AudioPage() override;

    // Only remembers the count; the next tick lays the strip out anew.
    void SetLedCount(std::uint32_t count) override;
    void StartIfSetToStartByItself() override;
    // Shows the configured gain on the slider and sets the tick interval.
    void ApplySettings() override;

    // Starts the capture and the write timer; reports a refused start in the status bar.
    void Start();

    const std::vector<std::string>& DeviceIds() const { return deviceIds; }
    CaptureState CaptureStateShown() const { return captureState; }
    // True from a request to refill the device list until the list shows its result.
    bool DeviceListPending() const { return shownListing != requestedListing; }

    // The ticks since the page was made.
    std::uint64_t Ticks() const { return ticks; }
    // Where the tick schedule takes the time from; the steady clock unless a test drives it.
    // The capture thread then tells the page of every packet: it can only tell whether a tick
    // may be due on the steady clock.
    void SetClock(std::function<AudioTickSchedule::Clock::time_point()> clock) {
        now = std::move(clock);
        steadyClock = false;
        newsGate.WantAll();
    }

    // The text of the page's capture state label.
    static QString CaptureStateText(CaptureState state, const std::string& reason);

public slots:
    void onSourceChanged();
    void onAudioDeviceChanged();
    void onRefreshDevicesClicked();
    void onStartClicked();
    void onStopClicked();
    void onGainChanged();
    // One tick: builds the frame, draws the preview and writes the frame.
    void writeTick();
    void onStartupTimeout();

protected:
    // Forgets the levels and peaks of an earlier run.
    virtual void ResetAnalysis() = 0;
    // One tick's frame, at full brightness, from what the capture delivered since the last.
    virtual const Ws2812Frame& BuildFrame() = 0;
    // Paints the last frame into the preview.
    virtual void DrawPreview() = 0;

    // Takes every level pair the engine queued since the last tick; the newest one is left in
    // the outputs. False when none came. Called on every tick: it also notes whether packets
    // arrived, for CaptureDelivering.
    bool DrainLevels(float& left, float& right);
    // False while capture delivers nothing: not yet started, waiting for the server or the
    // device, or no packet for a quarter of a second (a server that hangs). The pages then
    // show silence, so the bars fall as they do when nothing plays and stay dark.
    bool CaptureDelivering() const;

    CaptureEngine capture;
    AudioPageControls controls;

private:
    void FillDeviceList();
    void CaptureReported(const CaptureReport& report);
    void DeviceListArrived(unsigned listing, const std::vector<AudioDeviceInfo>& devices);
    void ShowCaptureState(const std::string& reason);
    void PacketsArrived();
    void onWriteTimeout();
    // Sets the write timer for the schedule's next fallback.
    void ArmWriteTimer();

    AudioCaptureConf& conf;
    std::vector<std::string> deviceIds;

    CaptureState captureState = CaptureState::Stopped;
    bool capturedThisRun = false;
    // The run's first attempt failed; reported until capture begins.
    bool startFailed = false;
    std::uint32_t ticksWithoutPackets = 0;
    std::uint64_t packetsSeen = 0;  // the engine's packet count at the last tick

    // From Start to Stop.
    bool ticking = false;
    AudioTickSchedule schedule;
    std::function<AudioTickSchedule::Clock::time_point()> now = AudioTickSchedule::Clock::now;
    std::uint64_t ticks = 0;
    // The capture thread's packet news: at most one queued call at a time, carrying the
    // length of the newest packets and whether packets since the last news were louder.
    std::atomic<bool> packetNewsQueued = false;
    std::atomic<std::chrono::microseconds::rep> packetLengthUs = 0;
    std::atomic<bool> packetsLouder = false;
    // Holds back the news of packets that arrive before a tick can be due.
    PacketNewsGate newsGate;
    bool steadyClock = true;

    // The device list is enumerated off the GUI thread; only the newest request's result is
    // shown.
    EndpointListing deviceListing;
    unsigned requestedListing = 0;
    unsigned shownListing = 0;
};
