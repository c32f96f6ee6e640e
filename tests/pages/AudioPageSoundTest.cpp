// The pages on real sound: a tone played into the private server's sink is captured from its
// monitor, and the frames on the pseudo-terminal show it.

#include <QPushButton>

#include "AudioPageTraits.h"
#include "PageFixture.h"
#include "support/FrameText.h"
#include "support/LineReader.h"
#include "support/PulseTestServer.h"
#include "support/SineSignal.h"

namespace {

class AudioPageSoundTest : public PageFixture {};

// The server takes a moment before the first captured packets arrive.
constexpr int kSoundTimeoutMs = 10000;

// Sine amplitudes for an RMS level: A = level * sqrt(2).
constexpr float kMinus20Db = 0.1f * 1.41421356f;
constexpr float kMinus46Db = 0.005f * 1.41421356f;

TEST_F(AudioPageSoundTest, VuMeterShowsEachChannelsLevelOnItsHalf) {
    PIXTREL_SHARED_PULSE_OR_SKIP();
    AudioVisualisationConf& conf = appSettings.audioVisualisation;
    conf.gain = 1.0f;
    conf.smoothingPct = 0;
    conf.meterFloorDb = -40;
    conf.peakDetect = false;
    conf.stereoSeparate = true;
    conf.stereoDirection = 1;  // outward from the centre
    conf.maxBrightness = 255;
    conf.updateIntervalMs = 20;

    TonePlayer tone(PulseTestServer::kSink, SineSignal(1000.0, kMinus20Db, kMinus46Db, 48000),
                    48000);
    ASSERT_TRUE(tone.Playing());
    auto* page = MakePage<AudioVisualisationPage>();
    OpenPort();
    page->SetLedCount(20);
    page->StartMeter();
    ASSERT_FALSE(Child<QPushButton>(page, "btnStart")->isEnabled()) << Status();

    LineReader line(Pty().Master(), 20);
    // Left at -20 dB on a -40 dB scale: half of its 10 LEDs, growing from the centre down;
    // right below the floor: dark.
    const std::string expected = ".....43210|..........";
    line.RunUntil(
        [&] { return line.Frames() > 10 && StereoFrameText(line.LastFrame()) == expected; },
        kSoundTimeoutMs);
    ASSERT_GT(line.Frames(), 10u);
    EXPECT_EQ(expected, StereoFrameText(line.LastFrame()));
    EXPECT_EQ("", Status());
}

TEST_F(AudioPageSoundTest, VuMeterMonoBarFollowsTheGain) {
    PIXTREL_SHARED_PULSE_OR_SKIP();
    AudioVisualisationConf& conf = appSettings.audioVisualisation;
    conf.gain = 1.0f;
    conf.smoothingPct = 50;
    conf.meterFloorDb = -40;
    conf.peakDetect = true;
    conf.maxBrightness = 255;

    TonePlayer tone(PulseTestServer::kSink, SineSignal(440.0, kMinus20Db, kMinus20Db, 48000),
                    48000);
    ASSERT_TRUE(tone.Playing());
    auto* page = MakePage<AudioVisualisationPage>();
    OpenPort();
    page->SetLedCount(11);
    page->StartMeter();

    LineReader line(Pty().Master(), 11);
    // Usable length 10 below the marker LED: half of it lit, the marker just above.
    const auto shows = [&](const char* bar) {
        line.RunUntil([&] { return FrameText(line.LastFrame(), 11) == bar; }, kSoundTimeoutMs);
        EXPECT_EQ(bar, FrameText(line.LastFrame(), 11));
    };
    shows("01234B.....");

    // Gain 10 lifts -20 dB to 0 dB: a full bar with the marker on top.
    conf.gain = 10.0f;
    line.DropFrames();
    shows("0123456789B");
}

TEST_F(AudioPageSoundTest, SpectrumBandHoldingTheToneIsTheTallest) {
    PIXTREL_SHARED_PULSE_OR_SKIP();
    SpectrumAnalyzerConf& conf = appSettings.spectrumAnalyzer;
    conf.gain = 1.0f;
    conf.smoothingPct = 0;
    conf.meterFloorDb = -50;
    conf.ledsPerBand = 8;
    conf.peakDetect = true;
    conf.maxBrightness = 255;

    // 40..16000 Hz over 10 bands: 2000 Hz lies in band 6 (1459..2624 Hz).
    TonePlayer tone(PulseTestServer::kSink, SineSignal(2000.0, 0.5f, 0.5f, 48000), 48000);
    ASSERT_TRUE(tone.Playing());
    auto* page = MakePage<SpectrumAnalyzerPage>();
    OpenPort();
    page->SetLedCount(80);
    page->StartAnalyzer();

    const auto onlyBand6Tallest = [](const std::vector<int>& lit) {
        for (std::size_t band = 0; band < 10; ++band)
            if (band != 6 && lit[band] >= lit[6]) return false;
        return true;
    };
    LineReader line(Pty().Master(), 80);
    line.RunUntil([&] { return onlyBand6Tallest(BandHeights(line.LastFrame())); }, kSoundTimeoutMs);
    const Ws2812Frame frame = line.LastFrame();
    ASSERT_EQ(80u, frame.size());
    const std::vector<int> lit = BandHeights(frame);
    const auto tallest = std::max_element(lit.begin(), lit.end()) - lit.begin();
    EXPECT_EQ(6, tallest) << FrameText(frame, 8);
    for (std::size_t band = 0; band < 10; ++band)
        if (band != 6) {
            EXPECT_LT(lit[band], lit[6]) << FrameText(frame, 8);
        }
}

}  // namespace
