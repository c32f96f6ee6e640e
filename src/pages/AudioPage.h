#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "audio/WasapiLoopbackCapture.h"
#include "common/Ws2812Color.h"
#include "pages/AudioPageControls.h"
#include "shell/FormWS2812.h"

struct AudioCaptureConf;

// What the two audio pages share: the audio source and device choice, start and stop of the
// capture, the gain slider, the write timer with its tick and the preview. A page supplies its
// captions, its settings record and its analysis (BuildFrame, DrawPreview).
class AudioPage : public FormWS2812 {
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

public slots:
    void cbSourceChange();
    void cbAudioDeviceChange();
    void btnRefreshDevicesClick();
    void btnStartClick();
    void btnStopClick();
    void trbarGainChange();
    void tmrWriteTimer();
    void tmrStartupTimer();

protected:
    // Forgets the levels and peaks of an earlier run.
    virtual void ResetAnalysis() = 0;
    // One tick's frame, at full brightness, from what the capture delivered since the last.
    virtual const Ws2812Frame& BuildFrame() = 0;
    // Paints the last frame into the preview.
    virtual void DrawPreview() = 0;

    WasapiLoopbackCapture capture;
    AudioPageControls controls;

private:
    void FillDeviceList();

    AudioCaptureConf& conf;
    std::vector<std::string> deviceIds;
};
