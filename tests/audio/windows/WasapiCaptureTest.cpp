#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HostSide.h"
#include "ReportRecorder.h"
#include "audio/WasapiDevices.h"
#include "audio/WasapiLoopbackCapture.h"
#include "audio/windows/WasapiCaptureSession.h"
#include "audio/windows/WasapiEndpointLister.h"
#include "support/LogCapture.h"
#include "support/SineSignal.h"

namespace {

using namespace std::chrono_literals;

const std::string kSinkName = "Pixtrel Test Sink";
const std::string kSourceName = "Pixtrel Test Source";
const std::string kMonitorName = "Monitor of Pixtrel Test Sink";
const std::string kExiting = "WasapiCapture: Capture thread exiting\n";
const std::string kInputStarted =
    "WasapiCapture: Input capture started, 48000 Hz, 2 channels, 32 bits\n";
// 48 samples a period at 48 kHz: a whole number of periods in every 10 ms packet.
constexpr double kFrequency = 1000.0;

struct Levels {
    float left;
    float right;
};

std::vector<WasapiDeviceInfo> Listed(EndpointDirection flow) {
    std::vector<WasapiDeviceInfo> devices;
    EXPECT_TRUE(WasapiDevices::Enumerate(flow, devices, CreateWasapiEndpointLister));
    return devices;
}

// The id of the endpoint listed under `name`; "" when there is none.
std::string IdNamed(EndpointDirection flow, const std::string& name) {
    for (const WasapiDeviceInfo& device : Listed(flow)) {
        if (device.name == name) return device.id;
    }
    return {};
}

// Collects `count` level pairs as they arrive; fewer when they stop coming.
std::vector<Levels> CollectLevels(WasapiLoopbackCapture& engine, std::size_t count) {
    std::vector<Levels> levels;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (levels.size() < count && std::chrono::steady_clock::now() < deadline) {
        Levels pair;
        if (engine.PopLevels(pair.left, pair.right)) {
            levels.push_back(pair);
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    return levels;
}

float Median(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0f : values[values.size() / 2];
}

// The levels once a steady signal has filled the stream: the first ones still hold the
// silence from before the signal started.
Levels SteadyLevels(WasapiLoopbackCapture& engine) {
    std::this_thread::sleep_for(500ms);
    float left;
    float right;
    while (engine.PopLevels(left, right)) {
    }
    const std::vector<Levels> levels = CollectLevels(engine, 40);
    EXPECT_EQ(levels.size(), 40u);
    std::vector<float> lefts;
    std::vector<float> rights;
    for (const Levels& pair : levels) {
        lefts.push_back(pair.left);
        rights.push_back(pair.right);
    }
    return {Median(lefts), Median(rights)};
}

void ExpectRms(float measured, float amplitude) {
    const float expected = amplitude / std::sqrt(2.0f);
    EXPECT_NEAR(measured, expected, 0.01f * expected);
}

// The ring holds the most recent mono samples: the mean of the two channels.
void ExpectRingRms(WasapiLoopbackCapture& engine, float amplitude) {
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
            !IdNamed(kOutputs, kSinkName).empty())
            return;
        const char* why =
            "no PulseAudio test server behind Wine (start scripts/pulse-test-server.sh and "
            "export what it prints before the test runs)";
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
        {kOutputs, "render", {kSinkName}, {kSourceName, kMonitorName}},
        {kInputs, "capture", {kSourceName, kMonitorName}, {kSinkName}},
        {kOutputsAndInputs, "all", {kSinkName, kSourceName, kMonitorName}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flowName);
        log.Clear();
        const std::vector<WasapiDeviceInfo> devices = Listed(c.flow);
        std::set<std::string> ids;
        for (const WasapiDeviceInfo& device : devices) {
            EXPECT_FALSE(device.id.empty());
            EXPECT_FALSE(device.name.empty());
            ids.insert(device.id);
        }
        EXPECT_EQ(ids.size(), devices.size()) << "every id once";
        // The order may change from one run to the next: endpoints are matched by name.
        auto count = [&](const std::string& name) {
            return std::count_if(
                devices.begin(), devices.end(),
                [&](const WasapiDeviceInfo& device) { return device.name == name; });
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

// The sink's monitor, an input under Wine, carries what a player on the host plays into the
// sink.
TEST_F(WasapiOnWine, InputCaptureMeasuresAKnownTone) {
    const std::string id = IdNamed(kInputs, kMonitorName);
    ASSERT_NE(id, "");
    WasapiLoopbackCapture engine(CreateWasapiCaptureSession);
    ASSERT_TRUE(engine.Start(id.c_str(), true));
    ASSERT_TRUE(log.WaitFor(kInputStarted));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("WasapiCapture: Format: 48000 Hz, 2 channels, 32 bits, tag=0x", 0) == 0;
    }));
    {
        SinkPlayer player("pixtrel_test_sink", SineSignal(kFrequency, 0.5f, 0.25f, 48000));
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
        WasapiLoopbackCapture engine(CreateWasapiCaptureSession);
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
