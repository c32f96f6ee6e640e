// The built program while its sound server dies, hangs, is missing or loses the captured sink:
// the strip goes dark while nothing is captured, and capture comes back by itself. Each run
// prints the times it measured (loss -> dark strip, return -> lit strip).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ProgramAudio.h"
#include "support/BuildPaths.h"
#include "support/FrameText.h"
#include "support/PulseTestServer.h"
#include "support/SineSignal.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kLeds = 20;
// RMS 0.1 on both channels: -20 dB, half of a -40 dB bar.
constexpr float kMinus20Db = 0.1414214f;
const std::string kHalfBar = "0123456789..........";

// Generous bounds: the program is asked for 0.5 s to go dark and 2 s to come back; a loaded
// machine gets room beyond that, and the measured times are printed.
constexpr int kDarkWithinMs = 1500;
constexpr int kLitWithinMs = 5000;

long MsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

bool Dark(const Ws2812Frame& frame) {
    return frame.size() == kLeds && std::all_of(frame.begin(), frame.end(),
                                                [](const auto& c) { return c == Ws2812Color{}; });
}

bool HalfBar(const Ws2812Frame& frame) {
    return FrameText(frame, kLeds) == kHalfBar;
}

Settings VuMeterSettings(const PtyPair& adapter, const std::string& deviceId = "") {
    Settings settings = VuMeterProgramSettings(adapter, kLeds);
    settings.audioVisualisation.audioDeviceId = deviceId;
    settings.logging.logToFile = true;
    settings.logging.flush = true;
    return settings;
}

void Report(const char* what, const std::vector<long>& times) {
    if (times.empty()) return;
    std::string list;
    for (long t : times) list += std::to_string(t) + " ";
    std::printf("[ measured ] %s, %s: max %ld ms (%s)\n",
                PipeWireTestServer() ? "PipeWire" : "PulseAudio", what,
                *std::max_element(times.begin(), times.end()), list.c_str());
}

class ProgramAudioRecoveryTest : public ::testing::Test {
protected:
    ProgramFolder folder_;
    PtyPair adapter_;
};

// Ten kills during capture: each time the strip is dark within the bound, and the tone lights
// it again within the bound after the server answers, without anyone pressing Start.
TEST_F(ProgramAudioRecoveryTest, ServerKilledTenTimesDarkensTheStripAndCaptureResumesEachTime) {
    PulseTestServer server;
    PIXTREL_START_PULSE_OR_SKIP(server);
    RunningProgram program(folder_, VuMeterSettings(adapter_));
    ASSERT_TRUE(program.Started());

    std::vector<long> darkMs;
    std::vector<long> litMs;
    Clock::time_point returned = Clock::now();
    for (int kill = 0; kill <= 10; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        TonePlayer tone(PulseTestServer::kSink, SineSignal(1000.0, kMinus20Db, kMinus20Db, 48000),
                        48000);
        ASSERT_TRUE(tone.Playing());
        const Ws2812Frame lit = ReadUntil(adapter_, kLeds, HalfBar, 20000);
        ASSERT_TRUE(HalfBar(lit)) << FrameText(lit, kLeds) << folder_.Log();
        if (kill > 0) litMs.push_back(MsSince(returned));
        if (kill == 10) break;

        server.Kill();
        const Clock::time_point killed = Clock::now();
        const Ws2812Frame dark = ReadUntil(adapter_, kLeds, Dark, 10000);
        ASSERT_TRUE(Dark(dark)) << FrameText(dark, kLeds);
        darkMs.push_back(MsSince(killed));
        // Dark it stays while the server is away.
        const Ws2812Frame later = ReadUntil(
            adapter_, kLeds, [](const Ws2812Frame&) { return false; }, 300);
        EXPECT_TRUE(Dark(later)) << FrameText(later, kLeds);

        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        returned = Clock::now();
    }
    EXPECT_TRUE(program.Running());
    Report("server killed -> dark strip", darkMs);
    Report("server back -> lit strip", litMs);
    for (long t : darkMs) EXPECT_LT(t, kDarkWithinMs);
    for (long t : litMs) EXPECT_LT(t, kLitWithinMs);
}

// The captured sink unloaded (a sound card unplugged) and loaded again: dark meanwhile, and the
// same sink captured again afterwards, never the default in its place.
TEST_F(ProgramAudioRecoveryTest, UnloadedSinkDarkensTheStripUntilItIsLoadedAgain) {
    PulseTestServer server;
    PIXTREL_START_PULSE_OR_SKIP(server);
    const std::string sink = "pixtrel_usb_sink";
    const std::string load = "load-module module-null-sink sink_name=" + sink +
                             " format=float32le rate=48000 channels=2";
    std::string module = server.Pactl(load);
    ASSERT_NE(module, "");
    RunningProgram program(folder_, VuMeterSettings(adapter_, sink));
    ASSERT_TRUE(program.Started());
    {
        TonePlayer tone(sink, SineSignal(1000.0, kMinus20Db, kMinus20Db, 48000), 48000);
        const Ws2812Frame lit = ReadUntil(adapter_, kLeds, HalfBar, 20000);
        ASSERT_TRUE(HalfBar(lit)) << FrameText(lit, kLeds);
        server.Pactl("unload-module " + module);
        const Clock::time_point unloaded = Clock::now();
        const Ws2812Frame dark = ReadUntil(adapter_, kLeds, Dark, 10000);
        ASSERT_TRUE(Dark(dark)) << FrameText(dark, kLeds);
        Report("sink unloaded -> dark strip", {MsSince(unloaded)});
    }
    {
        // The default sink plays meanwhile: the program does not switch to it.
        TonePlayer other(PulseTestServer::kSink, SineSignal(1000.0, 0.5f, 0.5f, 48000), 48000);
        const Ws2812Frame still = ReadUntil(
            adapter_, kLeds, [](const Ws2812Frame&) { return false; }, 2500);
        EXPECT_TRUE(Dark(still)) << FrameText(still, kLeds);
    }
    module = server.Pactl(load);
    ASSERT_NE(module, "");
    const Clock::time_point loaded = Clock::now();
    TonePlayer tone(sink, SineSignal(1000.0, kMinus20Db, kMinus20Db, 48000), 48000);
    const Ws2812Frame lit = ReadUntil(adapter_, kLeds, HalfBar, 20000);
    ASSERT_TRUE(HalfBar(lit)) << FrameText(lit, kLeds) << folder_.Log();
    Report("sink loaded -> lit strip", {MsSince(loaded)});
    EXPECT_LT(MsSince(loaded), kLitWithinMs);
    EXPECT_NE(folder_.Log().find("PulseCapture: Looking up device pixtrel_usb_sink failed: "
                                 "No such entity, waiting for it\n"),
              std::string::npos)
        << folder_.Log();
}

// A server that hangs (SIGSTOP) while the program starts: both audio pages start and list their
// devices, and SIGTERM still ends the program at once.
TEST_F(ProgramAudioRecoveryTest, HungServerAtStartUpLeavesSigtermAnsweredAtOnce) {
    PulseTestServer server;
    PIXTREL_START_PULSE_OR_SKIP(server);
    server.Pause();
    Settings settings = VuMeterSettings(adapter_);
    settings.spectrumAnalyzer.autoStart = true;
    RunningProgram program(folder_, settings);
    ASSERT_TRUE(program.Started());
    // Started: the start-up tick has started both pages, whose capture threads and device
    // lists now wait for the server.
    const Clock::time_point started = Clock::now();
    while (MsSince(started) < 20000 &&
           folder_.Log().find("Application started") == std::string::npos)
        usleep(10000);
    const std::string log = folder_.Log();
    ASSERT_NE(log.find("Application started"), std::string::npos) << log;
    const long took = program.TerminateAndTime(10000);
    Report("SIGTERM with a hung server -> ended", {took});
    EXPECT_GE(took, 0) << "the program did not end";
    EXPECT_LT(took, 1000);
    server.Resume();
}

// No server when the program starts: capture begins by itself once one runs.
TEST_F(ProgramAudioRecoveryTest, NoServerAtStartThenOneStartedCaptureBeginsByItself) {
    PulseTestServer server;
    ASSERT_FALSE(server.Directory().empty());
    server.PointClientsHere();
    RunningProgram program(folder_, VuMeterSettings(adapter_));
    ASSERT_TRUE(program.Started());
    const Clock::time_point started = Clock::now();
    while (MsSince(started) < 20000 &&
           folder_.Log().find("PulseCapture: Waiting for the sound server") == std::string::npos)
        usleep(10000);
    ASSERT_NE(folder_.Log().find("PulseCapture: Waiting for the sound server"), std::string::npos)
        << folder_.Log();

    std::string error;
    PIXTREL_SKIP_WITHOUT_PULSE(server.Start(error), error);
    const Clock::time_point returned = Clock::now();
    TonePlayer tone(PulseTestServer::kSink, SineSignal(1000.0, kMinus20Db, kMinus20Db, 48000),
                    48000);
    const Ws2812Frame lit = ReadUntil(adapter_, kLeds, HalfBar, 20000);
    ASSERT_TRUE(HalfBar(lit)) << FrameText(lit, kLeds) << folder_.Log();
    Report("server started -> lit strip", {MsSince(returned)});
    EXPECT_LT(MsSince(returned), kLitWithinMs);
    EXPECT_TRUE(program.Running());
}

}  // namespace
