/*
 * Tests the capture engine against made sessions instead of the platform's sound service. Each
 * test sets up the fixture's run (its format, its queued packets and its failure flags), builds a
 * CaptureEngine with the captured log and CreateMadeSession, and starts it. It then waits for the
 * packets to be delivered or for a reported state, and stops the engine. It then checks the popped
 * level pairs, the latest mono samples with their rate and serial, the packet count, the reports
 * and the log lines. Log lines are compared as whole strings with their trailing newline, so each
 * platform's wording is spelled out under its own CAPTURE_TAG.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MadeSession.h"
#include "ReportRecorder.h"
#include "audio/CaptureEngine.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

namespace {

// The lines name the sound service of the platform the engine is built for.
#ifdef _WIN32
#define CAPTURE_TAG "WasapiCapture: "
// The %s here is a placeholder that DeviceFailed replaces with the device id.
const std::string kLookup = CAPTURE_TAG "GetDevice(%s)";
const std::string kDefaultDeviceFailed = CAPTURE_TAG
    "GetDefaultAudioEndpoint failed: No such entity, falling back to first active device\n";
const std::string kSessionNotCreated = CAPTURE_TAG "Failed to create stop event\n";
#else
#define CAPTURE_TAG "PulseCapture: "
const std::string kLookup = CAPTURE_TAG "Looking up device %s";
const std::string kDefaultDeviceFailed = CAPTURE_TAG
    "Looking up the server's default device failed: No such entity, falling back to first "
    "active device\n";
const std::string kSessionNotCreated = CAPTURE_TAG "Failed to create the capture session\n";
#endif

// The line of a device that could not be opened, and what the engine does next.
std::string DeviceFailed(const std::string& id, const std::string& then) {
    // Only the first "%s" is replaced. For example, DeviceFailed("gone", "falling back to
    // default") on the Pulse side gives "PulseCapture: Looking up device gone failed: No such
    // entity, falling back to default\n".
    std::string line = kLookup;
    line.replace(line.find("%s"), 2, id);
    return line + " failed: No such entity, " + then + "\n";
}

// Each thread run logs kStarting once and kExiting once, so counting kExiting shows whether the
// thread ended and that it ended only once.
const std::string kStarting = CAPTURE_TAG "Starting capture thread\n";
const std::string kExiting = CAPTURE_TAG "Capture thread exiting\n";
const std::string kFifoFull = CAPTURE_TAG "FIFO full, cannot write\n";
const std::string kWaitingForServer =
    CAPTURE_TAG "Waiting for the sound server, retrying every 20 ms\n";
const std::string kWaitingForDevice = CAPTURE_TAG "Waiting for the device, retrying every 20 ms\n";
// This line matches the 48000 Hz, 2-channel, 32-bit format most tests set, with Start's second
// argument false. With true, the line says "Input" instead, as MonoFloatAndSilentPackets checks.
const std::string kLoopbackStarted =
    CAPTURE_TAG "Loopback capture started, 48000 Hz, 2 channels, 32 bits\n";
// Made sessions fail and come back at once; a short period keeps the retries quick.
constexpr unsigned kRetryMs = 20;

// Only the tag, channel count, rate and sample width are set; every other field of the WaveFormat
// keeps its default.
WaveFormat Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                  std::uint16_t bits) {
    WaveFormat format;
    format.formatTag = tag;
    format.channels = channels;
    format.sampleRate = rate;
    format.bitsPerSample = bits;
    return format;
}

// Drains the level queue in order as (left, right) pairs, stopping at the first false from
// PopLevels; an empty queue gives an empty vector.
std::vector<std::pair<float, float>> PopAll(CaptureEngine& engine) {
    std::vector<std::pair<float, float>> pairs;
    float left;
    float right;
    while (engine.PopLevels(left, right)) pairs.emplace_back(left, right);
    return pairs;
}

// Asks for up to a whole ring of the latest mono samples and shrinks the vector to the count
// GetLatestSamples returns. The rate and, when asked for, the newest sample's serial come back
// through the out parameters.
std::vector<float> Samples(CaptureEngine& engine, std::uint32_t& rate,
                           std::uint64_t* serial = nullptr) {
    std::vector<float> samples(SampleRing::kSize);
    std::uint64_t newest = 0;
    samples.resize(engine.GetLatestSamples(samples.data(), SampleRing::kSize, rate, newest));
    if (serial) *serial = newest;
    return samples;
}

class CaptureEngineTest : public testing::Test {
protected:
    // Points the made sessions at this test's run; TearDown clears the pointer so that no later
    // test reaches a destroyed run.
    void SetUp() override { UseMadeRun(&run); }
    void TearDown() override { UseMadeRun(nullptr); }

    // Declared in this order so that the engine, whose thread uses the run, goes first.
    MadeRun run;
    LogCapture log;
};

TEST_F(CaptureEngineTest, Int16PacketsGiveLevelsAndMonoSamples) {
    run.format = Format(kWaveFormatPcm, 2, 44100, 16);
    run.packets.push_back(MakePacket<std::int16_t>({32767, 32767, 32767, 32767}, 2));
    run.packets.push_back(MakePacket<std::int16_t>({-32768, 16384}, 1));
    CaptureEngine engine(log.Log(), CreateMadeSession);
    ASSERT_TRUE(engine.Start("made_device", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    const float full = 32767.0f / 32768.0f;
    // Each packet queues one pair, whose value for a one-frame packet is that sample's magnitude.
    // So the second packet's -32768 gives 1.0 and its 16384 gives 0.5.
    EXPECT_EQ(PopAll(engine), (std::vector<std::pair<float, float>>{{full, full}, {1.0f, 0.5f}}));
    std::uint32_t rate = 0;
    std::uint64_t serial = 0;
    // Each mono sample is the mean of the two channels: 32767/32768 for each frame of the first
    // packet, then (-1 + 0.5) / 2 = -0.25. The serial is 3 because three frames were written.
    EXPECT_EQ(Samples(engine, rate, &serial),
              (std::vector<float>{0.999969482421875f, 0.999969482421875f, -0.25f}));
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(serial, 3u);
    EXPECT_EQ(engine.PacketsTaken(), 2u);
    EXPECT_TRUE(log.Contains(CAPTURE_TAG "Format: 44100 Hz, 2 channels, 16 bits, tag=0x0001\n"));
    EXPECT_TRUE(
        log.Contains(CAPTURE_TAG "Loopback capture started, 44100 Hz, 2 channels, 16 bits\n"));
    EXPECT_EQ(log.Count(kExiting), 1);
}

TEST_F(CaptureEngineTest, MonoFloatAndSilentPackets) {
    run.format = Format(kWaveFormatIeeeFloat, 1, 48000, 32);
    run.packets.push_back(MakePacket<float>({0.5f, -0.5f}, 2));
    run.packets.push_back(MakePacket<float>({}, 3, true));
    CaptureEngine engine(log.Log(), CreateMadeSession);
    // A null device id with input capture: the engine still opens a stream, and the log says
    // "Input capture".
    ASSERT_TRUE(engine.Start(nullptr, true));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    // A mono sample's level goes to both sides. The packet flagged silent (data empty, 3 frames)
    // queues {0, 0} and adds three zero samples, five samples in all.
    EXPECT_EQ(PopAll(engine), (std::vector<std::pair<float, float>>{{0.5f, 0.5f}, {0, 0}}));
    std::uint32_t rate = 0;
    EXPECT_EQ(Samples(engine, rate), (std::vector<float>{0.5f, -0.5f, 0, 0, 0}));
    EXPECT_TRUE(log.Contains(CAPTURE_TAG "Input capture started, 48000 Hz, 1 channels, 32 bits\n"));
}

TEST_F(CaptureEngineTest, UnsupportedFormatQueuesSilenceAndNoSamples) {
    run.format = Format(kWaveFormatPcm, 2, 48000, 24);
    for (int i = 0; i < 3; ++i)
        run.packets.push_back(MakePacket<unsigned char>(std::vector<unsigned char>(12, 0x40), 2));
    CaptureEngine engine(log.Log(), CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    // The 24-bit PCM packets are each logged as unsupported and queue a zero pair, yet they add no
    // samples. The format's rate is still recorded, so it reads 48000.
    EXPECT_EQ(log.Count(CAPTURE_TAG "Unsupported RMS format: tag=0x0001, bits=24\n"), 3);
    EXPECT_EQ(PopAll(engine), (std::vector<std::pair<float, float>>(3, {0.0f, 0.0f})));
    std::uint32_t rate = 0;
    EXPECT_TRUE(Samples(engine, rate).empty());
    EXPECT_EQ(rate, 48000u);
}

TEST_F(CaptureEngineTest, FullLevelQueueDropsThePairButKeepsTheSamples) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    for (int i = 0; i < 64; ++i) {
        const float level = static_cast<float>(i) / 64.0f;
        run.packets.push_back(MakePacket<float>({level, level}, 1));
    }
    CaptureEngine engine(log.Log(), CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    // With nothing popped during the run, the queue took 63 of the 64 pairs. Only the last one was
    // dropped, with a single FIFO-full line, while all 64 samples reached the ring.
    EXPECT_EQ(log.Count(kFifoFull), 1);
    const auto pairs = PopAll(engine);
    ASSERT_EQ(pairs.size(), 63u);
    EXPECT_EQ(pairs.front().first, 0.0f);
    EXPECT_EQ(pairs.back().first, 62.0f / 64.0f);
    std::uint32_t rate = 0;
    EXPECT_EQ(Samples(engine, rate).size(), 64u);
}

// A consumer of samples alone: no pair is computed or queued, so the queue never fills, while
// the samples, their serial and the packet count go on as with levels.
TEST_F(CaptureEngineTest, WithoutLevelsPacketsGiveOnlySamples) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    for (int i = 0; i < 100; ++i) {
        const float level = static_cast<float>(i) / 128.0f;
        run.packets.push_back(MakePacket<float>({level, level, level, level}, 2));
    }
    CaptureEngine engine(log.Log(), CreateMadeSession);
    engine.SetLevelsWanted(false);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    EXPECT_TRUE(PopAll(engine).empty());
    EXPECT_EQ(log.Count(kFifoFull), 0);
    std::uint32_t rate = 0;
    std::uint64_t serial = 0;
    const std::vector<float> samples = Samples(engine, rate, &serial);
    // Each of the 100 packets has 2 stereo frames, giving 200 mono samples. The last sample is
    // (99/128 + 99/128) / 2 = 99/128, and the serial counts all 200.
    ASSERT_EQ(samples.size(), 200u);
    EXPECT_EQ(samples.back(), 99.0f / 128.0f);
    EXPECT_EQ(serial, 200u);
    EXPECT_EQ(engine.PacketsTaken(), 100u);
}

TEST_F(CaptureEngineTest, WithoutLevelsAnUnsupportedFormatLogsNothingPerPacket) {
    run.format = Format(kWaveFormatPcm, 2, 48000, 24);
    for (int i = 0; i < 3; ++i)
        run.packets.push_back(MakePacket<unsigned char>(std::vector<unsigned char>(12, 0x40), 2));
    CaptureEngine engine(log.Log(), CreateMadeSession);
    engine.SetLevelsWanted(false);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    // With levels not wanted, an unsupported format is neither logged per packet nor queued,
    // though each packet is still counted as taken.
    EXPECT_EQ(log.Count(CAPTURE_TAG "Unsupported RMS format: tag=0x0001, bits=24\n"), 0);
    EXPECT_TRUE(PopAll(engine).empty());
    EXPECT_EQ(engine.PacketsTaken(), 3u);
}

// The consumer hears, with each wake-up's packets, whether they are clearly louder than the
// ones before: the spectrum's capture, which computes no levels, tells it too.
TEST_F(CaptureEngineTest, PacketNewsSaysWhenTheAudioGotLouder) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    for (const bool levels : {true, false}) {
        SCOPED_TRACE(levels ? "with levels" : "without levels");
        // The handler runs on the engine's thread, so the list of answers is guarded while the
        // test reads its size.
        std::mutex mutex;
        std::vector<bool> louder;
        CaptureEngine engine(log.Log(), CreateMadeSession);
        engine.SetLevelsWanted(levels);
        engine.SetPacketHandler([&](std::chrono::microseconds length, bool isLouder) {
            // 960 floats are 480 stereo frames, and at 48000 Hz that is 10 ms, which is the length
            // every call must carry.
            EXPECT_EQ(length, std::chrono::microseconds(10000));
            std::lock_guard<std::mutex> guard(mutex);
            louder.push_back(isLouder);
        });
        ASSERT_TRUE(engine.Start("", false));
        const auto heard = [&] {
            std::lock_guard<std::mutex> guard(mutex);
            return louder.size();
        };
        // One packet per wake-up: each is fed once the one before has been told.
        const float amplitudes[] = {0.0f, 0.3f, 0.3f, 0.1f, 0.3f, 0.35f};
        for (const float amplitude : amplitudes) {
            const std::size_t before = heard();
            // An amplitude of 0 is fed as a silent packet, not as zeros.
            run.Feed(MakePacket<float>(std::vector<float>(960, amplitude), 480, amplitude == 0));
            ASSERT_TRUE(Eventually([&] { return heard() > before; }));
        }
        engine.Stop();
        // The amplitudes give these answers in turn: 0 first (false); 0.3 after silence (louder);
        // 0.3 again (not louder); 0.1 (quieter); 0.3 after 0.1 (louder); 0.35 after 0.3, which is
        // not clearly louder (false).
        EXPECT_EQ(louder, (std::vector<bool>{false, true, false, false, true, false}));
    }
}

// One endpoint choice: the id given to Start, whether the run has a default device and a first
// active device, which of the three fallback lines must appear, and whether capture begins.
struct FallbackCase {
    const char* id;
    bool hasDefault;
    bool hasFirst;
    std::vector<std::string> expectedLines;
    bool captures;
};

TEST_F(CaptureEngineTest, EndpointChoiceFallsBackStepByStep) {
    const std::string getDevice = DeviceFailed("gone", "falling back to default");
    const std::string getDefault = kDefaultDeviceFailed;
    const std::string none = CAPTURE_TAG "No active device found\n";
    // Trace of the fourth case: "gone" is not found, the default lookup fails, and the first
    // active device is captured, so both lines appear. An empty id skips the lookup line
    // altogether.
    const FallbackCase cases[] = {
        {"made_device", false, false, {}, true},
        {"", true, false, {}, true},
        {"gone", true, false, {getDevice}, true},
        {"gone", false, true, {getDevice, getDefault}, true},
        {"", false, false, {getDefault, none}, false},
        {"gone", false, false, {getDevice, getDefault, none}, false},
    };
    // Every message is checked both ways: those a case does not expect must be absent.
    const std::vector<std::string> allMessages{getDevice, getDefault, none};
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id '" << c.id << "', default " << c.hasDefault
                                        << ", first " << c.hasFirst);
        log.Clear();
        run.hasDefault = c.hasDefault;
        run.hasFirst = c.hasFirst;
        run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
        // The third argument is the retry period in milliseconds, kept short so that waits in
        // these cases end quickly.
        CaptureEngine engine(log.Log(), CreateMadeSession, kRetryMs);
        ReportRecorder reports(engine);
        ASSERT_TRUE(engine.Start(c.id, false));
        if (c.captures) {
            ASSERT_TRUE(log.WaitFor(kLoopbackStarted));
        } else {
            // No endpoint is a wait for one, not the end of the capture.
            ASSERT_TRUE(reports.WaitFor(CaptureState::WaitingForDevice));
            EXPECT_TRUE(log.Contains(kWaitingForDevice));
        }
        engine.Stop();
        for (const std::string& message : allMessages) {
            const bool expected = std::find(c.expectedLines.begin(), c.expectedLines.end(),
                                            message) != c.expectedLines.end();
            EXPECT_EQ(log.Contains(message), expected) << message;
        }
        EXPECT_EQ(log.Count(kExiting), 1);
    }
}

// Without a server the thread reports the wait and tries again every retry period; the failed
// attempts are logged once with their count, and capture begins by itself when the server
// answers.
TEST_F(CaptureEngineTest, FailedConnectionIsRetriedUntilTheServerAnswers) {
    run.connectFails = true;
    CaptureEngine engine(log.Log(), CreateMadeSession, kRetryMs);
    ReportRecorder reports(engine);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(reports.WaitFor(CaptureState::WaitingForServer));
    // The report carries the failure's reason and the number of the run it belongs to.
    EXPECT_EQ(reports.Reports().back().reason, "Connection refused");
    EXPECT_EQ(reports.Reports().back().run, engine.CurrentRun());
    // Three more attempts, failing the same way.
    const unsigned waits = run.RetryWaits();
    // RetryWaits counts the pauses between attempts; three more show that retrying goes on rather
    // than stopping.
    ASSERT_TRUE(Eventually([&] { return run.RetryWaits() >= waits + 3; }));

    // The run is changed while the engine keeps retrying; the next attempt connects, and the
    // queued packet is delivered without a new Start.
    run.Set([](MadeRun& r) {
        r.connectFails = false;
        r.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
        r.packets.push_back(MakePacket<float>({0.25f, 0.25f}, 1));
    });
    ASSERT_TRUE(run.WaitDelivered());
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing));
    float left = 0;
    float right = 0;
    EXPECT_TRUE(engine.PopLevels(left, right));
    EXPECT_EQ(left, 0.25f);
    EXPECT_EQ(reports.States(),
              (std::vector<CaptureState>{CaptureState::Starting, CaptureState::WaitingForServer,
                                         CaptureState::Capturing}));
    const std::string refused =
        CAPTURE_TAG "Connecting to the sound server failed: Connection refused\n";
    EXPECT_EQ(log.Count(refused), 1);
    EXPECT_EQ(log.Count(kWaitingForServer), 1);
    const std::vector<std::string> lines = log.Lines();
    // rfind from position 0 is a prefix test, since the rest of the line holds the count of
    // repeated failures.
    const auto repeated = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind(CAPTURE_TAG "The same attempt failed ", 0) == 0;
    });
    ASSERT_NE(repeated, lines.end());
    // The first refusal is logged in full, then the summary of the repeats, then the start of
    // capture.
    EXPECT_LT(std::find(lines.begin(), lines.end(), refused), repeated);
    EXPECT_LT(repeated, std::find(lines.begin(), lines.end(), kLoopbackStarted));
    EXPECT_EQ(log.Count(kStarting), 1);
    // The thread does not exit between attempts; it ends only with Stop.
    EXPECT_EQ(log.Count(kExiting), 0);

    engine.Stop();
    EXPECT_EQ(reports.States().back(), CaptureState::Stopped);
    EXPECT_EQ(log.Count(kExiting), 1);
}

// A chosen device that goes away is waited for, never swapped for the default; a stream that
// fails while the server answers is the device's failure.
TEST_F(CaptureEngineTest, ChosenDeviceIsWaitedForAndCapturedAgainWhenItReturns) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    CaptureEngine engine(log.Log(), CreateMadeSession, kRetryMs);
    ReportRecorder reports(engine);
    ASSERT_TRUE(engine.Start("made_device", false));
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing));

    // Clearing the known ids and failing the stream first ends the running stream with "Connection
    // terminated"; later lookups then fail with "No such entity".
    run.Set([](MadeRun& r) {
        r.knownIds.clear();
        r.streamFails = true;
    });
    ASSERT_TRUE(reports.WaitFor(CaptureState::WaitingForDevice));
    const unsigned waits = run.RetryWaits();
    ASSERT_TRUE(Eventually([&] { return run.RetryWaits() >= waits + 2; }));
    EXPECT_TRUE(log.Contains(kWaitingForDevice));
    EXPECT_TRUE(log.Contains(DeviceFailed("made_device", "waiting for it")));
    EXPECT_FALSE(log.Contains(DeviceFailed("made_device", "falling back to default")));

    run.Set([](MadeRun& r) {
        r.knownIds = {"made_device"};
        r.streamFails = false;
    });
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing, 2));
    engine.Stop();
    // Every stream opened, the first and the reopened one, used the chosen id.
    for (const std::string& id : run.OpenedIds()) EXPECT_EQ(id, "made_device");
    EXPECT_EQ(log.Count(kLoopbackStarted), 2);
    // The wait is reported again when its reason changes: first the stream's end, then the
    // missing device.
    const std::vector<CaptureReport> all = reports.Reports();
    // The six reports are Starting, Capturing, the two waits, Capturing and Stopped.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[2].state, CaptureState::WaitingForDevice);
    EXPECT_EQ(all[2].reason, "Connection terminated");
    EXPECT_EQ(all[3].state, CaptureState::WaitingForDevice);
    EXPECT_EQ(all[3].reason, "No such entity");
    EXPECT_EQ(all[4].state, CaptureState::Capturing);
    EXPECT_EQ(all[5].state, CaptureState::Stopped);
}

// Reports of a stopped run carry its number, so that a page can tell them from the next run's.
TEST_F(CaptureEngineTest, EveryRunHasItsOwnNumber) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    CaptureEngine engine(log.Log(), CreateMadeSession, kRetryMs);
    ReportRecorder reports(engine);
    ASSERT_TRUE(engine.Start("", false));
    // CurrentRun is already new right after Start returns, before the thread reports anything.
    const unsigned first = engine.CurrentRun();
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing));
    engine.Stop();
    ASSERT_TRUE(engine.Start("", false));
    EXPECT_NE(engine.CurrentRun(), first);
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing, 2));
    engine.Stop();
    const std::vector<CaptureReport> all = reports.Reports();
    ASSERT_EQ(all.size(), 6u);
    // Each run reports Starting, Capturing and Stopped, so the first three reports belong to the
    // first run.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].run, i < 3 ? first : engine.CurrentRun()) << i;
}

TEST_F(CaptureEngineTest, StartWhileRunningKeepsTheRunningCapture) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    CaptureEngine engine(log.Log(), CreateMadeSession);
    ASSERT_TRUE(engine.Start("made_device", false));
    ASSERT_TRUE(
        log.WaitFor(CAPTURE_TAG "Loopback capture started, 48000 Hz, 2 channels, 32 bits\n"));
    // A second Start while running returns true but starts no second thread and opens no other
    // device.
    EXPECT_TRUE(engine.Start("other", true));
    engine.Stop();
    EXPECT_EQ(run.OpenedIds(), std::vector<std::string>{"made_device"});
    EXPECT_EQ(log.Count(kStarting), 1);
    EXPECT_FALSE(
        log.Contains(CAPTURE_TAG "Input capture started, 48000 Hz, 2 channels, 32 bits\n"));
}

TEST_F(CaptureEngineTest, StopWithoutThreadDoesNothing) {
    {
        CaptureEngine neverStarted(log.Log(), CreateMadeSession);
        neverStarted.Stop();
    }
    // With the session refused, Start returns false and logs only kSessionNotCreated; the Stop
    // after it adds nothing.
    run.refuseSession = true;
    CaptureEngine engine(log.Log(), CreateMadeSession);
    EXPECT_FALSE(engine.Start("", false));
    engine.Stop();
    EXPECT_EQ(log.Lines(), std::vector<std::string>{kSessionNotCreated});
}

TEST_F(CaptureEngineTest, SampleRateIsZeroUntilTheFormatIsKnown) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 96000, 32);
    run.CloseGate();
    CaptureEngine engine(log.Log(), CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    std::uint32_t rate = 1;
    std::uint64_t serial = 1;
    float sample;
    // Before the format is known, the call returns no samples and sets rate and serial to 0,
    // overwriting the 1s put there.
    EXPECT_EQ(engine.GetLatestSamples(&sample, 1, rate, serial), 0u);
    EXPECT_EQ(rate, 0u);
    EXPECT_EQ(serial, 0u);
    run.OpenGate();
    ASSERT_TRUE(
        log.WaitFor(CAPTURE_TAG "Loopback capture started, 96000 Hz, 2 channels, 32 bits\n"));
    engine.GetLatestSamples(&sample, 1, rate, serial);
    EXPECT_EQ(rate, 96000u);
}

TEST_F(CaptureEngineTest, StopEndsAWaitForTheServerWithoutAFailureMessage) {
    run.CloseGate();
    CaptureEngine engine(log.Log(), CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(log.WaitFor(kStarting));
    engine.Stop();
    // Stopping during the wait logs only the thread's start and exit, with no connection failure.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{kStarting, kExiting}));
}

TEST_F(CaptureEngineTest, LevelsSurviveStopWhileSamplesAreResetByStart) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    run.packets.push_back(MakePacket<float>({0.5f, 0.5f}, 1));
    CaptureEngine engine(log.Log(), CreateMadeSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(run.WaitDelivered());
    engine.Stop();

    // The closed gate keeps the second run from writing samples before the ring is checked.
    run.CloseGate();
    ASSERT_TRUE(engine.Start("", false));
    std::uint32_t rate = 0;
    std::uint64_t serial = 0;
    EXPECT_TRUE(Samples(engine, rate, &serial).empty());
    // The emptied ring's serial goes on from the earlier run's: a reader that saw serial 1
    // then must not take the next run's first sample for the same one.
    EXPECT_EQ(serial, 1u);
    float left = 0;
    float right = 0;
    EXPECT_TRUE(engine.PopLevels(left, right));
    EXPECT_EQ(left, 0.5f);
    engine.Stop();
}

TEST_F(CaptureEngineTest, StreamFailureIsLoggedAndCaptureResumes) {
    run.format = Format(kWaveFormatIeeeFloat, 2, 48000, 32);
    run.failAfterPackets = true;
    CaptureEngine engine(log.Log(), CreateMadeSession, kRetryMs);
    ReportRecorder reports(engine);
    ASSERT_TRUE(engine.Start("", false));
    // The second Capturing report shows that capture resumed by itself after the stream failed.
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing, 2));
    engine.Stop();
    EXPECT_TRUE(log.Contains(CAPTURE_TAG "Capture stream failed: Connection terminated\n"));
    EXPECT_TRUE(log.Contains(kWaitingForDevice));
    const std::vector<CaptureReport> all = reports.Reports();
    ASSERT_GE(all.size(), 4u);
    // The first two reports are Starting and Capturing; the stream's failure is reported third, as
    // a wait for the device with the stream's reason.
    EXPECT_EQ(all[2].state, CaptureState::WaitingForDevice);
    EXPECT_EQ(all[2].reason, "Connection terminated");
    EXPECT_EQ(log.Count(kExiting), 1);
}

}  // namespace
