#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CapturedLevels.h"
#include "HostSide.h"
#include "ReportRecorder.h"
#include "audio/AudioDevices.h"
#include "audio/CaptureEngine.h"
#include "audio/windows/WasapiCaptureSession.h"
#include "audio/windows/WasapiEndpointLister.h"
#include "log/Log.h"
#include "support/LogCapture.h"
#include "support/SineSignal.h"

namespace {

using namespace std::chrono_literals;

const char* const kSink = "pixtrel_test_sink";
const std::string kSinkName = "Pixtrel Test Sink";
const std::string kSourceName = "Pixtrel Test Source";
const std::string kMonitorName = "Monitor of Pixtrel Test Sink";
// Sources of their own that carry the sink's mix (scripts/windows/wine-pulse-input.sh); the
// spare one is unplugged by a test.
const std::string kWineInputName = "Pixtrel Wine Input";
const std::string kWineSpareName = "Pixtrel Wine Spare";
const std::string kExiting = "WasapiCapture: Capture thread exiting\n";
const std::string kInputStarted =
    "WasapiCapture: Input capture started, 48000 Hz, 2 channels, 32 bits\n";
// 48 samples a period at 48 kHz: a whole number of periods in every 10 ms packet.
constexpr double kFrequency = 1000.0;

std::vector<AudioDeviceInfo> Listed(EndpointDirection flow, Logger& log) {
    std::vector<AudioDeviceInfo> devices;
    EXPECT_TRUE(AudioDevices::Enumerate(log, flow, devices, CreateWasapiEndpointLister));
    return devices;
}

// The id of the endpoint listed under `name`; "" when there is none.
std::string IdNamed(EndpointDirection flow, const std::string& name) {
    Logger log;
    for (const AudioDeviceInfo& device : Listed(flow, log)) {
        if (device.name == name) return device.id;
    }
    return {};
}

// Loads the Wine inputs, or unloads one, on the host (scripts/windows/wine-pulse-input.sh).
bool WineInput(const char* action, std::string& output) {
    std::string command = "bash '";
    command += PIXTREL_WINE_INPUT_SCRIPT;
    command += "' ";
    command += action;
    return HostSide::Run(command, output);
}

// The levels once the tone has reached the capture: pairs are dropped until one carries it,
// then the median of the next 40 is taken.
Levels SteadyLevels(CaptureEngine& engine) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    Levels pair{0.0f, 0.0f};
    while (pair.left < 0.1f && std::chrono::steady_clock::now() < deadline) {
        if (!engine.PopLevels(pair.left, pair.right)) std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(pair.left, 0.1f) << "the tone never arrived";
    const std::vector<Levels> levels = CollectLevels(engine, 40);
    EXPECT_EQ(levels.size(), 40u);
    std::vector<float> lefts;
    std::vector<float> rights;
    for (const Levels& collected : levels) {
        lefts.push_back(collected.left);
        rights.push_back(collected.right);
    }
    return {Median(lefts), Median(rights)};
}

// The ring holds the most recent mono samples: the mean of the two channels.
void ExpectRingRms(CaptureEngine& engine, float amplitude) {
    std::vector<float> samples(SampleRing::kSize);
    std::uint32_t rate = 0;
    std::uint64_t serial = 0;
    samples.resize(engine.GetLatestSamples(samples.data(), SampleRing::kSize, rate, serial));
    ASSERT_EQ(samples.size(), SampleRing::kSize);
    EXPECT_EQ(rate, 48000u);
    double sum = 0.0;
    for (const float sample : samples) sum += static_cast<double>(sample) * sample;
    EXPECT_NEAR(std::sqrt(sum / samples.size()), amplitude / std::sqrt(2.0),
                0.01 * amplitude / std::sqrt(2.0));
}

// Wine's sound driver talks to the host's private server, which must run before the test
// process starts; without it the tests fail when it is required, as on Linux, else skip.
class WasapiOnWine : public testing::Test {
protected:
    void SetUp() override {
        if (!HostSide::Environment("PIXTREL_PULSE_DIR").empty() &&
            !IdNamed(kOutputs, kSinkName).empty() && !IdNamed(kInputs, kWineInputName).empty() &&
            !IdNamed(kInputs, kWineSpareName).empty())
            return;
        const char* why =
            "no PulseAudio test server with the Wine inputs behind Wine (scripts/windows/"
            "test-core.sh starts one; or export what scripts/pulse-test-server.sh prints and run "
            "scripts/windows/wine-pulse-input.sh load before the test)";
        if (HostSide::Environment("PIXTREL_REQUIRE_PULSE") == "1") FAIL() << why;
        GTEST_SKIP() << why << "; set PIXTREL_REQUIRE_PULSE=1 to fail instead";
    }

    LogCapture log;
};

TEST_F(WasapiOnWine, EndpointsAreListedWithTheirFriendlyNames) {
    struct Case {
        EndpointDirection flow;
        const char* flowName;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {kOutputs, "render", {kSinkName}, {kSourceName, kMonitorName, kWineInputName}},
        {kInputs,
         "capture",
         {kSourceName, kMonitorName, kWineInputName, kWineSpareName},
         {kSinkName}},
        {kOutputsAndInputs, "all", {kSinkName, kSourceName, kMonitorName, kWineInputName}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flowName);
        log.Clear();
        const std::vector<AudioDeviceInfo> devices = Listed(c.flow, log.Log());
        std::set<std::string> ids;
        for (const AudioDeviceInfo& device : devices) {
            EXPECT_FALSE(device.id.empty());
            EXPECT_FALSE(device.name.empty());
            ids.insert(device.id);
        }
        EXPECT_EQ(ids.size(), devices.size()) << "every id once";
        // The order may change from one run to the next: endpoints are matched by name.
        auto count = [&](const std::string& name) {
            return std::count_if(
                devices.begin(), devices.end(),
                [&](const AudioDeviceInfo& device) { return device.name == name; });
        };
        for (const std::string& name : c.present) EXPECT_EQ(count(name), 1) << name;
        for (const std::string& name : c.absent) EXPECT_EQ(count(name), 0) << name;
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{
                      std::string("WasapiDevices: Enumerating [") + c.flowName + "] devices\n",
                      "WasapiDevices: Devices count = " + std::to_string(devices.size()) + "\n",
                      "WasapiDevices: Enumeration finished\n"}));
    }
}

// Both inputs carry what a player on the host plays into the sink.
TEST_F(WasapiOnWine, InputCaptureMeasuresAKnownTone) {
    for (const std::string& name : {kWineInputName, kMonitorName}) {
        SCOPED_TRACE(name);
        log.Clear();
        const std::string id = IdNamed(kInputs, name);
        ASSERT_NE(id, "");
        CaptureEngine engine(log.Log(), CreateWasapiCaptureSession);
        ASSERT_TRUE(engine.Start(id.c_str(), true));
        ASSERT_TRUE(log.WaitFor(kInputStarted));
        const std::vector<std::string> lines = log.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("WasapiCapture: Format: 48000 Hz, 2 channels, 32 bits, tag=0x", 0) ==
                   0;
        }));
        {
            SinkPlayer player(kSink, SineSignal(kFrequency, 0.5f, 0.25f, 48000));
            ASSERT_TRUE(player.Started());
            const Levels levels = SteadyLevels(engine);
            ExpectRms(levels.left, 0.5f);
            ExpectRms(levels.right, 0.25f);
            ExpectRingRms(engine, 0.375f);
        }
        engine.Stop();
        EXPECT_EQ(log.Count(kExiting), 1);
        EXPECT_FALSE(log.Contains("WasapiCapture: FIFO full, cannot write\n"));
    }
}

// The chosen input unplugged before capture starts: the engine keeps trying that very input,
// not the default, and records it once it is back.
TEST_F(WasapiOnWine, AMissingInputIsWaitedForAndCapturedOnceBack) {
    const std::string id = IdNamed(kInputs, kWineSpareName);
    ASSERT_NE(id, "");
    std::string output;
    ASSERT_TRUE(WineInput("unload pixtrel_wine_spare", output)) << output;
    CaptureEngine engine(log.Log(), CreateWasapiCaptureSession);
    ReportRecorder reports(engine);
    ASSERT_TRUE(engine.Start(id.c_str(), true));
    const bool waited = reports.WaitFor(CaptureState::WaitingForDevice);
    // Back before anything is checked, so that a failure here leaves no input missing.
    ASSERT_TRUE(WineInput("load", output)) << output;
    ASSERT_TRUE(waited);
    // Wine lists the input still, so it is the stream that cannot be made.
    const std::string reason = reports.Reports().at(1).reason;
    EXPECT_EQ(reason.rfind("Initialize failed: 0x", 0), 0u) << reason;
    EXPECT_TRUE(log.WaitFor("WasapiCapture: Waiting for the device, retrying every 2000 ms\n"));

    ASSERT_TRUE(reports.WaitFor(CaptureState::Capturing));
    {
        SinkPlayer player(kSink, SineSignal(kFrequency, 0.5f, 0.5f, 48000));
        ASSERT_TRUE(player.Started());
        ExpectRms(SteadyLevels(engine).left, 0.5f);
    }
    EXPECT_EQ(log.Count(kInputStarted), 1);
    EXPECT_EQ(log.Count(kExiting), 0);
    engine.Stop();
    EXPECT_EQ(reports.States(),
              (std::vector<CaptureState>{CaptureState::Starting, CaptureState::WaitingForDevice,
                                         CaptureState::Capturing, CaptureState::Stopped}));
}

TEST_F(WasapiOnWine, UnknownDeviceFallsBackToTheDefault) {
    struct Case {
        const char* what;
        std::string id;
        const char* result;  // the call's result as logged; null where Wine picks its own
    };
    const Case cases[] = {
        {"an id no endpoint has", "{0.0.1.00000000}.{00000000-0000-0000-0000-000000000000}",
         nullptr},
        // An output is no input, so its id is unknown as one.
        {"an output's id", IdNamed(kOutputs, kSinkName), "0x80070490"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.id, "");
        log.Clear();
        CaptureEngine engine(log.Log(), CreateWasapiCaptureSession);
        ASSERT_TRUE(engine.Start(c.id.c_str(), true));
        ASSERT_TRUE(log.WaitFor(kInputStarted));
        const std::string failed = "WasapiCapture: GetDevice(" + c.id + ") failed: ";
        const std::vector<std::string> lines = log.Lines();
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& text) {
            return text.rfind(failed, 0) == 0;
        });
        ASSERT_NE(line, lines.end());
        const std::string result = line->substr(failed.size(), 10);
        EXPECT_EQ(result.rfind("0x8", 0), 0u) << *line;
        if (c.result != nullptr) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(line->substr(failed.size() + 10), ", falling back to default\n");
        EXPECT_FALSE(log.Contains("WasapiCapture: No active device found\n"));
        engine.Stop();
    }
}

}  // namespace
