// The built program on real parts: a private PulseAudio server plays a tone into its default
// sink, the program starts one audio page by itself at start-up, and its frames arrive on a
// pseudo-terminal standing in for the serial adapter.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramAudio.h"
#include "support/FrameText.h"
#include "support/PulseTestServer.h"
#include "support/SineSignal.h"
#include "visualisation/GradientBar.h"

namespace {

class ProgramAudioTest : public ::testing::Test {
protected:
    void SetUp() override { PIXTREL_SHARED_PULSE_OR_SKIP(); }

    ProgramFolder folder_;
    PtyPair adapter_;
};

TEST_F(ProgramAudioTest, VuMeterStartedAtStartUpShowsTheToneLevel) {
    Settings settings = VuMeterProgramSettings(adapter_, 20);

    // RMS 0.1 on both channels: -20 dB, half of a -40 dB scale.
    TonePlayer tone(PulseTestServer::kSink, SineSignal(1000.0, 0.1414214f, 0.1414214f, 48000),
                    48000);
    RunningProgram program(folder_, settings);
    ASSERT_TRUE(program.Started());

    // One bar over 20 LEDs: half of it lit, green at the bottom.
    const std::string expected = "0123456789..........";
    const Ws2812Frame frame = ReadUntil(
        adapter_, 20, [&](const Ws2812Frame& f) { return FrameText(f, 20) == expected; }, 20000);
    EXPECT_TRUE(tone.Playing());
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(expected, FrameText(frame, 20));
}

// With a power budget the bar leaves dimmed: every channel of the page's frame times one factor,
// (supply - idle current) / (what the channels ask), rounded down.
TEST_F(ProgramAudioTest, VuMeterWithAPowerBudgetSendsItsBarScaledToTheSupply) {
    Settings settings = VuMeterProgramSettings(adapter_, 20);
    settings.ws2812.powerLimitEnabled = true;
    settings.ws2812.supplyMilliamps = 100;
    settings.ws2812.milliampsPerChannel = 20;
    settings.ws2812.idleMilliampsPerLed = 1;

    // The page's frame: half of the bar lit, as without a budget.
    Ws2812Frame asked(20);
    for (std::uint32_t position = 0; position < 10; ++position)
        asked[position] = BarGradientColor(position, 20);
    std::uint64_t channelSum = 0;
    for (const Ws2812Color& c : asked) channelSum += c.r + c.g + c.b;
    // In 1/255 mA: the supply less 20 dark LEDs, over the channels' draw.
    const std::uint64_t room = 255 * (100 - 20);
    const std::uint64_t draw = channelSum * 20;
    ASSERT_GT(draw, room);  // the bar alone is over budget
    Ws2812Frame expected = asked;
    for (Ws2812Color& c : expected) {
        c.r = static_cast<std::uint8_t>(c.r * room / draw);
        c.g = static_cast<std::uint8_t>(c.g * room / draw);
        c.b = static_cast<std::uint8_t>(c.b * room / draw);
    }
    ASSERT_NE(expected[9], Ws2812Color{});  // still a bar, only dimmer

    TonePlayer tone(PulseTestServer::kSink, SineSignal(1000.0, 0.1414214f, 0.1414214f, 48000),
                    48000);
    RunningProgram program(folder_, settings);
    ASSERT_TRUE(program.Started());
    const Ws2812Frame frame = ReadUntil(
        adapter_, 20, [&](const Ws2812Frame& f) { return f == expected; }, 20000);
    EXPECT_TRUE(tone.Playing());
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(frame, expected);
}

TEST_F(ProgramAudioTest, SpectrumStartedAtStartUpShowsTheToneInItsBand) {
    Settings settings = ProgramSettings(adapter_, 80);
    SpectrumAnalyzerConf& conf = settings.spectrumAnalyzer;
    conf.autoStart = true;
    conf.gain = 1.0f;
    conf.smoothingPct = 0;
    conf.meterFloorDb = -50;
    conf.ledsPerBand = 8;
    conf.peakDetect = true;
    conf.maxBrightness = 255;
    conf.updateIntervalMs = 20;

    // 40..16000 Hz over 10 bands: 2000 Hz lies in band 6 (1456..2652 Hz).
    TonePlayer tone(PulseTestServer::kSink, SineSignal(2000.0, 0.5f, 0.5f, 48000), 48000);
    RunningProgram program(folder_, settings);
    ASSERT_TRUE(program.Started());

    const Ws2812Frame frame = ReadUntil(
        adapter_, 80, [&](const Ws2812Frame& f) { return BandHeights(f)[6] >= 5; }, 20000);
    EXPECT_TRUE(program.Running());
    const std::vector<int> lit = BandHeights(frame);
    EXPECT_EQ(6, std::max_element(lit.begin(), lit.end()) - lit.begin()) << FrameText(frame, 8);
    for (std::size_t band = 0; band < 10; ++band) {
        if (band != 6) {
            EXPECT_LT(lit[band], lit[6]) << FrameText(frame, 8);
        }
    }
}

}  // namespace
