#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "MadeSession.h"
#include "audio/WasapiLoopbackCapture.h"
#include "support/LogCapture.h"

namespace {

const std::string kStarting = "WasapiCapture: Starting capture thread\n";
const std::string kExiting = "WasapiCapture: Capture thread exiting\n";
const std::string kFifoFull = "WasapiCapture: FIFO full, cannot write\n";

WaveFormat Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                  std::uint16_t bits) {
    WaveFormat format;
    format.wFormatTag = tag;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    return format;
}

std::vector<std::pair<float, float>> PopAll(WasapiLoopbackCapture& engine) {
    std::vector<std::pair<float, float>> pairs;
    float left;
    float right;
    while (engine.PopLevels(left, right)) pairs.emplace_back(left, right);
    return pairs;
}

std::vector<float> Samples(WasapiLoopbackCapture& engine, std::uint32_t& rate) {
    std::vector<float> samples(SampleRing::kSize);
    samples.resize(engine.GetLatestSamples(samples.data(), SampleRing::kSize, rate));
    return samples;
}

class CaptureEngine : public testing::Test {
protected:
    void SetUp() override { UseMadeRun(&run); }
    void TearDown() override { UseMadeRun(nullptr); }

    // Declared in this order so that the engine, whose thread uses the run, goes first.
    MadeRun run;
    LogCapture log;
};

TEST_F(CaptureEngine, Int16PacketsGiveLevelsAndMonoSamples) {
    run.format = Format(kWaveFormatPcm, 2, 44100, 16);
    run.packets.push_back(MakePacket<std::int16_t>({32767, 32767, 32767, 32767}, 2));
    run.packets.push_back(MakePacket<std::int16_t>({-32768, 16384}, 1));
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start("made_device", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    const float full = 32767.0f / 32768.0f;
    EXPECT_EQ(PopAll(engine), (std::vector<std::pair<float, float>>{{full, full}, {1.0f, 0.5f}}));
    std::uint32_t rate = 0;
    EXPECT_EQ(Samples(engine, rate),
              (std::vector<float>{0.999969482421875f, 0.999969482421875f, -0.25f}));
    EXPECT_EQ(rate, 44100u);
    EXPECT_TRUE(log.Contains("WasapiCapture: Format: 44100 Hz, 2 channels, 16 bits, tag=0x0001\n"));
    EXPECT_TRUE(
        log.Contains("WasapiCapture: Loopback capture started, 44100 Hz, 2 channels, 16 bits\n"));
    EXPECT_EQ(log.Count(kExiting), 1);
}

TEST_F(CaptureEngine, MonoFloatAndSilentPackets) {
    run.format = Format(kWaveFormatIeeeFloat, 1, 48000, 32);
    run.packets.push_back(MakePacket<float>({0.5f, -0.5f}, 2));
    run.packets.push_back(MakePacket<float>({}, 3, true));
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start(nullptr, true));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    EXPECT_EQ(PopAll(engine), (std::vector<std::pair<float, float>>{{0.5f, 0.5f}, {0, 0}}));
    std::uint32_t rate = 0;
    EXPECT_EQ(Samples(engine, rate), (std::vector<float>{0.5f, -0.5f, 0, 0, 0}));
    EXPECT_TRUE(
        log.Contains("WasapiCapture: Input capture started, 48000 Hz, 1 channels, 32 bits\n"));
}

TEST_F(CaptureEngine, UnsupportedFormatQueuesSilenceAndNoSamples) {
    run.format = Format(kWaveFormatPcm, 2, 48000, 24);
    for (int i = 0; i < 3; ++i)
        run.packets.push_back(MakePacket<unsigned char>(std::vector<unsigned char>(12, 0x40), 2));
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    EXPECT_EQ(log.Count("WasapiCapture: Unsupported RMS format: tag=0x0001, bits=24\n"), 3);
    EXPECT_EQ(PopAll(engine), (std::vector<std::pair<float, float>>(3, {0.0f, 0.0f})));
    std::uint32_t rate = 0;
    EXPECT_TRUE(Samples(engine, rate).empty());
    EXPECT_EQ(rate, 48000u);
}

TEST_F(CaptureEngine, FullLevelQueueDropsThePairButKeepsTheSamples) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    for (int i = 0; i < 64; ++i) {
        const float level = static_cast<float>(i) / 64.0f;
        run.packets.push_back(MakePacket<float>({level, level}, 1));
    }
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    EXPECT_EQ(log.Count(kFifoFull), 1);
    const auto pairs = PopAll(engine);
    ASSERT_EQ(pairs.size(), 63u);
    EXPECT_EQ(pairs.front().first, 0.0f);
    EXPECT_EQ(pairs.back().first, 62.0f / 64.0f);
    std::uint32_t rate = 0;
    EXPECT_EQ(Samples(engine, rate).size(), 64u);
}

struct FallbackCase {
    const char* id;
    bool hasDefault;
    bool hasFirst;
    std::vector<std::string> expectedLines;
    bool captures;
};

TEST_F(CaptureEngine, EndpointChoiceFallsBackStepByStep) {
    const std::string getDevice =
        "WasapiCapture: GetDevice(gone) failed: No such entity, falling back to default\n";
    const std::string getDefault =
        "WasapiCapture: GetDefaultAudioEndpoint failed: No such entity, falling back to first "
        "active device\n";
    const std::string none = "WasapiCapture: No active device found\n";
    const FallbackCase cases[] = {
        {"made_device", false, false, {}, true},
        {"", true, false, {}, true},
        {"gone", true, false, {getDevice}, true},
        {"gone", false, true, {getDevice, getDefault}, true},
        {"", false, false, {getDefault, none}, false},
        {"gone", false, false, {getDevice, getDefault, none}, false},
    };
    const std::vector<std::string> allMessages{getDevice, getDefault, none};
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id '" << c.id << "', default " << c.hasDefault
                                        << ", first " << c.hasFirst);
        log.Clear();
        run.hasDefault = c.hasDefault;
        run.hasFirst = c.hasFirst;
        run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
        WasapiLoopbackCapture engine(CreateMadeSession);
        ASSERT_TRUE(engine.Start(c.id, false));
        if (c.captures) {
            ASSERT_TRUE(log.WaitFor(
                "WasapiCapture: Loopback capture started, 48000 Hz, 2 channels, 32 bits\n"));
            engine.Stop();
        } else {
            ASSERT_TRUE(log.WaitFor(kExiting));
        }
        for (const std::string& message : allMessages) {
            const bool expected = std::find(c.expectedLines.begin(), c.expectedLines.end(),
                                            message) != c.expectedLines.end();
            EXPECT_EQ(log.Contains(message), expected) << message;
        }
        EXPECT_EQ(log.Count(kExiting), 1);
    }
}

TEST_F(CaptureEngine, ThreadThatEndedByItselfCanBeStartedAgain) {
    run.connectFails = true;
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(log.WaitFor(kExiting));
    EXPECT_TRUE(
        log.Contains("WasapiCapture: Connecting to the sound server failed: Connection "
                     "refused\n"));

    // The server is back: a new Start captures, without a Stop in between.
    run.connectFails = false;
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    run.packets.push_back(MakePacket<float>({0.25f, 0.25f}, 1));
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(run.WaitDelivered());
    float left = 0;
    float right = 0;
    EXPECT_TRUE(engine.PopLevels(left, right));
    EXPECT_EQ(left, 0.25f);
    EXPECT_EQ(log.Count(kStarting), 2);
}

TEST_F(CaptureEngine, StartWhileRunningKeepsTheRunningCapture) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start("made_device", false));
    ASSERT_TRUE(
        log.WaitFor("WasapiCapture: Loopback capture started, 48000 Hz, 2 channels, 32 bits\n"));
    EXPECT_TRUE(engine.Start("other", true));
    engine.Stop();
    EXPECT_EQ(run.OpenedIds(), std::vector<std::string>{"made_device"});
    EXPECT_EQ(log.Count(kStarting), 1);
    EXPECT_FALSE(
        log.Contains("WasapiCapture: Input capture started, 48000 Hz, 2 channels, 32 bits\n"));
}

TEST_F(CaptureEngine, StopWithoutThreadDoesNothing) {
    {
        WasapiLoopbackCapture neverStarted(CreateMadeSession);
        neverStarted.Stop();
    }
    run.refuseSession = true;
    WasapiLoopbackCapture engine(CreateMadeSession);
    EXPECT_FALSE(engine.Start("", false));
    engine.Stop();
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"WasapiCapture: Failed to create stop event\n"});
}

TEST_F(CaptureEngine, SampleRateIsZeroUntilTheFormatIsKnown) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 96000, 32);
    run.CloseGate();
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    std::uint32_t rate = 1;
    float sample;
    EXPECT_EQ(engine.GetLatestSamples(&sample, 1, rate), 0u);
    EXPECT_EQ(rate, 0u);
    run.OpenGate();
    ASSERT_TRUE(
        log.WaitFor("WasapiCapture: Loopback capture started, 96000 Hz, 2 channels, 32 bits\n"));
    engine.GetLatestSamples(&sample, 1, rate);
    EXPECT_EQ(rate, 96000u);
}

TEST_F(CaptureEngine, StopEndsAWaitForTheServerWithoutAFailureMessage) {
    run.CloseGate();
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(log.WaitFor(kStarting));
    engine.Stop();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{kStarting, kExiting}));
}

TEST_F(CaptureEngine, LevelsSurviveStopWhileSamplesAreResetByStart) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    run.packets.push_back(MakePacket<float>({0.5f, 0.5f}, 1));
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    run.CloseGate();
    ASSERT_TRUE(engine.Start("", false));
    std::uint32_t rate = 0;
    EXPECT_TRUE(Samples(engine, rate).empty());
    float left = 0;
    float right = 0;
    EXPECT_TRUE(engine.PopLevels(left, right));
    EXPECT_EQ(left, 0.5f);
    engine.Stop();
}

TEST_F(CaptureEngine, StreamFailureEndsTheThread) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    run.failAfterPackets = true;
    WasapiLoopbackCapture engine(CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(log.WaitFor(kExiting));
    EXPECT_TRUE(log.Contains("WasapiCapture: Capture stream failed: Connection terminated\n"));
    engine.Stop();
}

}  // namespace
