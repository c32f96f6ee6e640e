// Both audio pages fed made packets: a burst of NaN or infinite samples, then a tone. The
// burst is silence to them, and the tone shows as if the burst had never been.

#include <cmath>
#include <limits>
#include <vector>

#include "AudioPageTraits.h"
#include "MadeSession.h"
#include "PageFixture.h"
#include "support/FrameText.h"
#include "support/QtEvents.h"

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kPacketFrames = 480;  // 10 ms

WaveFormat FloatStereo() {
    WaveFormat format;
    format.formatTag = kWaveFormatIeeeFloat;
    format.channels = 2;
    format.sampleRate = kRate;
    format.bitsPerSample = 32;
    return format;
}

MadePacket Burst(float bad) {
    return MakePacket<float>(std::vector<float>(2 * kPacketFrames, bad), kPacketFrames);
}

// A sine of `amplitude` on both channels; `start` counts frames, so packets join seamlessly.
MadePacket Tone(double frequency, float amplitude, std::uint32_t start) {
    std::vector<float> samples(2 * kPacketFrames);
    for (std::uint32_t i = 0; i < kPacketFrames; ++i) {
        const double t = static_cast<double>(start + i) / kRate;
        samples[2 * i] = samples[2 * i + 1] =
            static_cast<float>(amplitude * std::sin(2.0 * 3.14159265358979 * frequency * t));
    }
    return MakePacket<float>(samples, kPacketFrames);
}

class AudioPageNonFiniteTest : public PageFixture {
protected:
    void SetUp() override {
        audio_.captureSession = CreateMadeSession;
        UseMadeRun(&run_);
        run_.format = FloatStereo();
        PageFixture::SetUp();
    }
    void TearDown() override {
        PageFixture::TearDown();  // the pages stop their engines before the run goes
        UseMadeRun(nullptr);
    }

    // Hands the page one packet and runs one tick once the engine has taken it.
    void FeedAndTick(QObject* page, MadePacket packet) {
        run_.Feed(std::move(packet));
        ASSERT_TRUE(run_.WaitDelivered());
        Tick(page);
    }

    // Packets count once the engine has said that it captures.
    static void WaitUntilCapturing(AudioPage* page) {
        ASSERT_TRUE(ProcessEventsUntil(
            [page] { return page->CaptureStateShown() == CaptureState::Capturing; }));
    }

    MadeRun run_;
};

const float kBadValues[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};

TEST_F(AudioPageNonFiniteTest, VuMeterTakesABurstAsSilenceAndThenShowsTheTone) {
    AudioVisualisationConf& conf = appSettings.audioVisualisation;
    conf.gain = 1.0f;
    conf.smoothingPct = 50;
    conf.meterFloorDb = -40;
    conf.peakDetect = false;
    conf.stereoSeparate = false;
    auto* page = MakePage<AudioVisualisationPage>();
    page->SetLedCount(10);
    for (const float bad : kBadValues) {
        SCOPED_TRACE(testing::Message() << bad);
        page->StartMeter();
        WaitUntilCapturing(page);
        for (int i = 0; i < 5; ++i) FeedAndTick(page, Burst(bad));
        EXPECT_EQ(page->Meter().smoothedLeft, 0.0f);
        EXPECT_EQ(page->Meter().smoothedRight, 0.0f);
        EXPECT_EQ(FrameText(page->Meter().Frame(), 10), "..........");

        // RMS 0.1, -20 dB: half of the -40 dB bar once the smoothing has caught up.
        for (std::uint32_t i = 0; i < 40; ++i)
            FeedAndTick(page, Tone(1000.0, 0.1f * std::sqrt(2.0f), i * kPacketFrames));
        EXPECT_NEAR(page->Meter().smoothedLeft, 0.1f, 1e-3);
        EXPECT_EQ(FrameText(page->Meter().Frame(), 10), "01234.....");
        QMetaObject::invokeMethod(page, "onStopClicked", Qt::DirectConnection);
    }
}

TEST_F(AudioPageNonFiniteTest, SpectrumTakesABurstAsSilenceAndThenShowsTheTone) {
    SpectrumAnalyzerConf& conf = appSettings.spectrumAnalyzer;
    conf.gain = 1.0f;
    conf.smoothingPct = 50;
    conf.meterFloorDb = -50;
    conf.ledsPerBand = 8;
    auto* page = MakePage<SpectrumAnalyzerPage>();
    page->SetLedCount(80);
    for (const float bad : kBadValues) {
        SCOPED_TRACE(testing::Message() << bad);
        page->StartAnalyzer();
        WaitUntilCapturing(page);
        // Five packets fill more than the analysis window with the burst.
        for (int i = 0; i < 5; ++i) FeedAndTick(page, Burst(bad));
        const std::vector<float>& smoothed = page->Display().Bands().smoothed;
        ASSERT_EQ(smoothed.size(), 10u);
        for (const float value : smoothed) EXPECT_EQ(value, 0.0f);

        // 40..16000 Hz over 10 bands: 2000 Hz lies in band 6.
        for (std::uint32_t i = 0; i < 40; ++i)
            FeedAndTick(page, Tone(2000.0, 0.5f, i * kPacketFrames));
        for (const float value : smoothed) EXPECT_TRUE(std::isfinite(value));
        EXPECT_EQ(std::max_element(smoothed.begin(), smoothed.end()) - smoothed.begin(), 6);
        EXPECT_GT(smoothed[6], 0.1f);
        QMetaObject::invokeMethod(page, "onStopClicked", Qt::DirectConnection);
    }
}

}  // namespace
