#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CapturedLevels.h"
#include "ReportRecorder.h"
#include "audio/AudioDevices.h"
#include "audio/CaptureEngine.h"
#include "audio/linux/PulseCaptureSession.h"
#include "audio/linux/PulseEndpointLister.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/PulseTestServer.h"
#include "support/SineSignal.h"
#include "support/ThreadNames.h"

namespace {

using namespace std::chrono_literals;

const std::string kExiting = "PulseCapture: Capture thread exiting\n";
const std::string kLoopbackStarted =
    "PulseCapture: Loopback capture started, 48000 Hz, 2 channels, 32 bits\n";
const std::string kInputStarted =
    "PulseCapture: Input capture started, 48000 Hz, 2 channels, 32 bits\n";
// 48 samples a period at 48 kHz: a whole number of periods in every 10 ms packet.
constexpr double kFrequency = 1000.0;

void DropQueuedLevels(CaptureEngine& engine) {
    float left;
    float right;
    while (engine.PopLevels(left, right)) {
    }
}

// The median of the next 40 level pairs, channel by channel.
Levels QueuedMedian(CaptureEngine& engine) {
    const std::vector<Levels> levels = CollectLevels(engine, 40);
    EXPECT_EQ(levels.size(), 40u);
    std::vector<float> left;
    std::vector<float> right;
    for (const Levels& pair : levels) {
        left.push_back(pair.left);
        right.push_back(pair.right);
    }
    return {Median(left), Median(right)};
}

// The levels once a signal that has just started has reached the capture: those before the
// first pair that carries it still hold the silence from before, and that pair holds part of
// both.
Levels SteadyLevels(CaptureEngine& engine) {
    DropQueuedLevels(engine);
    EXPECT_TRUE(Eventually([&] {
        Levels pair;
        while (engine.PopLevels(pair.left, pair.right))
            if (pair.left > 0.0f || pair.right > 0.0f) return true;
        return false;
    })) << "no signal";
    DropQueuedLevels(engine);
    return QueuedMedian(engine);
}

struct RingCheck {
    std::size_t size = 0;
    std::uint32_t rate = 0;
    std::size_t mismatches = 0;
    double rms = 0.0;
    std::uint64_t serial = 0;  // of the window's newest sample
};

// The ring's window is the played sine: one period is rate / frequency samples, so every
// sample equals the one a period later when no sample is missing, doubled or out of order.
RingCheck CheckRingWindow(CaptureEngine& engine, double frequency) {
    std::vector<float> samples(SampleRing::kSize);
    RingCheck check;
    check.size =
        engine.GetLatestSamples(samples.data(), SampleRing::kSize, check.rate, check.serial);
    if (check.size != SampleRing::kSize || check.rate == 0) return check;
    const std::size_t period = static_cast<std::size_t>(std::lround(check.rate / frequency));
    double sum = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
        if (i + period < samples.size() && std::fabs(samples[i + period] - samples[i]) > 1e-3f)
            ++check.mismatches;
    }
    check.rms = std::sqrt(sum / samples.size());
    return check;
}

// A loaded machine can starve the tone's player or the server's graph for a few
// milliseconds, which the sink plays (and the capture records) as a stretch of silence.
// A fault of the capture itself shows in every window, so one clean window out of a few,
// each after the previous one has left the ring, is what is asked for.
void ExpectSineInRing(CaptureEngine& engine, std::uint32_t expectedRate, double frequency,
                      float amplitude) {
    const double expectedRms = amplitude / std::sqrt(2.0);
    RingCheck check;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(Eventually([&] {
                std::uint32_t rate;
                std::uint64_t serial;
                float newest;
                engine.GetLatestSamples(&newest, 1, rate, serial);
                return serial >= check.serial + SampleRing::kSize;
            })) << "no new window";
        }
        check = CheckRingWindow(engine, frequency);
        if (check.size == SampleRing::kSize && check.mismatches == 0 &&
            std::fabs(check.rms - expectedRms) <= 0.01 * expectedRms)
            break;
    }
    ASSERT_EQ(check.size, SampleRing::kSize);
    EXPECT_EQ(check.rate, expectedRate);
    EXPECT_EQ(check.mismatches, 0u);
    EXPECT_NEAR(check.rms, expectedRms, 0.01 * expectedRms);
}

class PulseCapture : public testing::Test {
protected:
    void SetUp() override { PIXTREL_START_PULSE_OR_SKIP(server); }

    // Loads a module into the private server; its index, or "" when that failed.
    std::string LoadModule(const std::string& arguments) {
        std::string index = server.Pactl("load-module " + arguments);
        while (!index.empty() && (index.back() == '\n' || index.back() == ' ')) index.pop_back();
        return index;
    }

    PulseTestServer server;
    LogCapture log;
};

struct LoopbackCase {
    const char* what;
    const char* deviceId;
    const char* extraSink;  // module arguments of a sink to add, or null
    const char* playSink;
    std::uint32_t rate;
    std::uint8_t channels;
    double frequency;  // a whole number of samples a period, and of periods a packet
    float leftAmplitude;
    float rightAmplitude;  // the mono sink plays the left amplitude only
};

TEST_F(PulseCapture, LoopbackMeasuresWhatTheSinkPlays) {
    const LoopbackCase cases[] = {
        {"default sink, stereo 48 kHz", "", nullptr, PulseTestServer::kSink, 48000, 2, kFrequency,
         0.5f, 0.25f},
        {"sink by id, mono 44.1 kHz", "pixtrel_mono_sink",
         "module-null-sink sink_name=pixtrel_mono_sink format=float32le rate=44100 channels=1",
         "pixtrel_mono_sink", 44100, 1, 900.0, 0.5f, 0.5f},
    };
    for (const LoopbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.extraSink != nullptr) {
            ASSERT_NE(LoadModule(c.extraSink), "");
        }
        log.Clear();
        CaptureEngine engine(log.Log(), CreatePulseCaptureSession);
        ASSERT_TRUE(engine.Start(c.deviceId, false));
        const std::string started = "PulseCapture: Loopback capture started, " +
                                    std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) +
                                    " channels, 32 bits\n";
        ASSERT_TRUE(log.WaitFor(started));
        EXPECT_TRUE(log.Contains("PulseCapture: Format: " + std::to_string(c.rate) + " Hz, " +
                                 std::to_string(c.channels) + " channels, 32 bits, tag=0x0003\n"));

        TonePlayer player(c.playSink,
                          SineSignal(c.frequency, c.leftAmplitude, c.rightAmplitude, c.rate),
                          c.rate, c.channels);
        const Levels levels = SteadyLevels(engine);
        ASSERT_TRUE(player.Playing());
        ExpectRms(levels.left, c.leftAmplitude);
        ExpectRms(levels.right, c.rightAmplitude);
        ExpectSineInRing(engine, c.rate, c.frequency, (c.leftAmplitude + c.rightAmplitude) / 2);
        engine.Stop();
        EXPECT_EQ(log.Count(kExiting), 1);
        EXPECT_FALSE(log.Contains("PulseCapture: FIFO full, cannot write\n"));
    }
}

// Tools that show where the CPU goes tell the capture's thread by its name; it goes with the
// capture.
TEST_F(PulseCapture, ItsThreadCarriesTheCapturesNameWhileItRuns) {
    const auto named = [] {
        const std::vector<std::string> names = ThreadNames();
        return std::count(names.begin(), names.end(), CaptureEngine::kThreadName);
    };
    CaptureEngine engine(log.Log(), CreatePulseCaptureSession);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(log.WaitFor(kLoopbackStarted));
    EXPECT_EQ(named(), 1);
    engine.Stop();
    EXPECT_EQ(named(), 0);
}

TEST_F(PulseCapture, InputRecordsWhatIsFedIntoTheSource) {
    for (const char* deviceId : {"", PulseTestServer::kSource}) {
        SCOPED_TRACE(testing::Message() << "device id '" << deviceId << "'");
        log.Clear();
        CaptureEngine engine(log.Log(), CreatePulseCaptureSession);
        ASSERT_TRUE(engine.Start(deviceId, true));
        ASSERT_TRUE(log.WaitFor(kInputStarted));
        FifoFeeder feeder(server.SourceFifo(), SineSignal(kFrequency, 0.5f, 0.25f, 48000), 48000);
        const Levels levels = SteadyLevels(engine);
        ExpectRms(levels.left, 0.5f);
        ExpectRms(levels.right, 0.25f);
        ExpectSineInRing(engine, 48000, kFrequency, 0.375f);
        engine.Stop();
    }
}

TEST_F(PulseCapture, UnknownDeviceFallsBackToTheDefault) {
    struct Case {
        const char* id;
        bool input;
        const std::string& started;
    };
    // A monitor is no input, so its name as an input id is unknown too.
    const Case cases[] = {{"no_such_sink", false, kLoopbackStarted},
                          {"pixtrel_test_sink.monitor", true, kInputStarted},
                          {PulseTestServer::kSource, false, kLoopbackStarted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        log.Clear();
        CaptureEngine engine(log.Log(), CreatePulseCaptureSession);
        ASSERT_TRUE(engine.Start(c.id, c.input));
        ASSERT_TRUE(log.WaitFor(c.started));
        EXPECT_TRUE(log.Contains(std::string("PulseCapture: Looking up device ") + c.id +
                                 " failed: No such entity, falling back to default\n"));
        EXPECT_FALSE(log.Contains("PulseCapture: No active device found\n"));
        engine.Stop();
    }
}

// The server killed during capture, ten times: each time the engine reports the wait at once
// and resumes by itself, without a new Start, once a server answers again.
TEST_F(PulseCapture, ServerDeathIsWaitedOutAndCaptureResumesByItself) {
    CaptureEngine engine(log.Log(), CreatePulseCaptureSession);
    ReportRecorder reports(engine);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing));
    for (int kill = 1; kill <= 10; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        ASSERT_GT(CollectLevels(engine, 5).size(), 0u);
        server.Kill();
        ASSERT_TRUE(reports.WaitFor(CaptureState::WaitingForServer, kill));
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing, kill + 1));
        DropQueuedLevels(engine);
        EXPECT_EQ(CollectLevels(engine, 5).size(), 5u);
    }
    EXPECT_EQ(log.Count("PulseCapture: Starting capture thread\n"), 1);
    EXPECT_EQ(log.Count(kLoopbackStarted), 11);
    EXPECT_EQ(log.Count(kExiting), 0);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("PulseCapture: Capture stream failed: ", 0) == 0;
    }));
    EXPECT_TRUE(
        log.Contains("PulseCapture: Waiting for the sound server, retrying every 2000 ms\n"));
    engine.Stop();
    EXPECT_EQ(reports.States().back(), CaptureState::Stopped);
}

// The captured sink unloaded (an unplugged sound card): the engine waits for that very sink,
// not the default, and captures it again once it is back.
TEST_F(PulseCapture, UnpluggedDeviceIsWaitedForAndCapturedAgain) {
    const std::string sinkArguments =
        "module-null-sink sink_name=pixtrel_usb_sink format=float32le rate=48000 channels=2";
    std::string module = LoadModule(sinkArguments);
    ASSERT_NE(module, "");
    CaptureEngine engine(log.Log(), CreatePulseCaptureSession);
    ReportRecorder reports(engine);
    ASSERT_TRUE(engine.Start("pixtrel_usb_sink", false));
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing));
    ASSERT_GT(CollectLevels(engine, 3).size(), 0u);
    server.Pactl("unload-module " + module);
    ASSERT_TRUE(reports.WaitFor(CaptureState::WaitingForDevice));
    ASSERT_TRUE(log.WaitFor(
        "PulseCapture: Looking up device pixtrel_usb_sink failed: No such entity, waiting for "
        "it\n"));
    EXPECT_TRUE(log.Contains("PulseCapture: Waiting for the device, retrying every 2000 ms\n"));

    module = LoadModule(sinkArguments);
    ASSERT_NE(module, "");
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing, 2));
    {
        TonePlayer player("pixtrel_usb_sink", SineSignal(kFrequency, 0.5f, 0.5f, 48000), 48000);
        const Levels steady = SteadyLevels(engine);
        ExpectRms(steady.left, 0.5f);
    }
    EXPECT_EQ(log.Count(kLoopbackStarted), 2);
    EXPECT_EQ(log.Count(kExiting), 0);
    engine.Stop();
}

// "Default" follows the server's default as it changes; a chosen device stays where it is.
TEST_F(PulseCapture, DefaultFollowsANewDefaultWhileAChosenDeviceStays) {
    ASSERT_NE(LoadModule("module-null-sink sink_name=pixtrel_other_sink format=float32le "
                         "rate=48000 channels=2"),
              "");
    CaptureEngine following(log.Log(), CreatePulseCaptureSession);
    CaptureEngine chosen(log.Log(), CreatePulseCaptureSession);
    ReportRecorder followingReports(following);
    ReportRecorder chosenReports(chosen);
    ASSERT_TRUE(following.Start("", false));
    ASSERT_TRUE(chosen.Start(PulseTestServer::kSink, false));
    ASSERT_TRUE(followingReports.WaitFor(CaptureState::Capturing));
    ASSERT_TRUE(chosenReports.WaitFor(CaptureState::Capturing));

    server.Pactl("set-default-sink pixtrel_other_sink");
    ASSERT_TRUE(log.WaitFor("PulseCapture: The default device changed, opening it instead\n"));
    ASSERT_TRUE(log.WaitFor(kLoopbackStarted, 3));
    {
        TonePlayer player("pixtrel_other_sink", SineSignal(kFrequency, 0.5f, 0.5f, 48000), 48000);
        ExpectRms(SteadyLevels(following).left, 0.5f);
        // Silence on the chosen sink, in the packets captured after the default one heard the tone.
        DropQueuedLevels(chosen);
        EXPECT_EQ(QueuedMedian(chosen).left, 0.0f);
    }
    EXPECT_EQ(log.Count("PulseCapture: The default device changed, opening it instead\n"), 1);
    // Following the default is no interruption: nothing waited.
    EXPECT_EQ(followingReports.States(),
              (std::vector<CaptureState>{CaptureState::Starting, CaptureState::Capturing}));
    EXPECT_EQ(chosenReports.States(),
              (std::vector<CaptureState>{CaptureState::Starting, CaptureState::Capturing}));
    following.Stop();
    chosen.Stop();
}

TEST_F(PulseCapture, StopIsPromptWhileTheServerDoesNotAnswer) {
    // Paused while capturing, and paused before the thread has even connected.
    for (const bool pauseBeforeStart : {false, true}) {
        SCOPED_TRACE(pauseBeforeStart ? "paused before Start" : "paused while capturing");
        log.Clear();
        CaptureEngine engine(log.Log(), CreatePulseCaptureSession);
        if (pauseBeforeStart) {
            server.Pause();
            ASSERT_TRUE(engine.Start("", false));
            ASSERT_TRUE(log.WaitFor("PulseCapture: Starting capture thread\n"));
        } else {
            ASSERT_TRUE(engine.Start("", false));
            ASSERT_TRUE(log.WaitFor(kLoopbackStarted));
            server.Pause();
        }
        engine.Stop();
        server.Resume();
        EXPECT_EQ(log.Count(kExiting), 1);
        for (const std::string& line : log.Lines()) {
            EXPECT_EQ(line.find("did not end"), std::string::npos) << line;
            EXPECT_EQ(line.find("failed"), std::string::npos) << line;
        }
    }
}

// No server at Start: the page is told at once, and capture begins by itself once a server
// runs, without another Start.
TEST(PulseWithoutServer, ReportsTheWaitAndCapturesOnceTheServerIsThere) {
    PulseTestServer server;
    ASSERT_FALSE(server.Directory().empty());
    server.PointClientsHere();
    LogCapture log;

    CaptureEngine engine(log.Log(), CreatePulseCaptureSession);
    ReportRecorder reports(engine);
    ASSERT_TRUE(engine.Start("", false));
    ASSERT_TRUE(reports.WaitFor(CaptureState::WaitingForServer));
    EXPECT_EQ(reports.Reports().back().reason, "Connection refused");
    const std::string waiting =
        "PulseCapture: Waiting for the sound server, retrying every 2000 ms\n";
    ASSERT_TRUE(log.WaitFor(waiting));
    std::vector<AudioDeviceInfo> devices{{"stale", "stale"}};
    EXPECT_FALSE(AudioDevices::Enumerate(log.Log(), kOutputs, devices, CreatePulseEndpointLister));
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "PulseCapture: Starting capture thread\n",
                               "PulseCapture: Connecting to the sound server failed: Connection "
                               "refused\n",
                               waiting,
                               "PulseDevices: Connecting to the sound server failed: Connection "
                               "refused\n",
                               "PulseDevices: Enumeration finished\n",
                           }));

    std::string error;
    if (!server.Start(error)) {
        if (PulseRequired()) FAIL() << error;
        GTEST_SKIP() << "no PulseAudio server for the second half: " << error;
    }
    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing));
    ASSERT_TRUE(log.WaitFor(kLoopbackStarted));
    EXPECT_EQ(reports.States(),
              (std::vector<CaptureState>{CaptureState::Starting, CaptureState::WaitingForServer,
                                         CaptureState::Capturing}));
    engine.Stop();
}

}  // namespace
