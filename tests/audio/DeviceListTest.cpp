/*
 * Checks that AudioDevices::Enumerate turns what an endpoint lister reports into a device list and
 * a fixed set of log lines. The PulseDeviceList tests run it against a PulseTestServer with the
 * Pulse lister, including while modules are loaded and unloaded through pactl. The DeviceList
 * tests run it against MadeLister, which returns whatever the global madeListing points to.
 * CreateMadeLister takes no arguments, so each of those tests must point madeListing at its own
 * MadeListing before calling Enumerate. LogCapture records the text and the level of every line,
 * so the tests can check the exact log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioDevices.h"
#include "audio/linux/PulseEndpointLister.h"
#include "support/LogCapture.h"
#include "support/PulseTestServer.h"

// Found by argument-dependent lookup, so beside the type's own namespace (the global one).
static bool operator==(const AudioDeviceInfo& a, const AudioDeviceInfo& b) {
    // Compares only id and name; EXPECT_EQ on whole device vectors depends on this.
    return a.id == b.id && a.name == b.name;
}

// Lets gtest print a failing device as {id, name} rather than as raw bytes.
[[maybe_unused]] static void PrintTo(const AudioDeviceInfo& info, std::ostream* out) {
    *out << "{" << info.id << ", " << info.name << "}";
}

namespace {

// Every test in this fixture gets its own server and log; SetUp deals with the server before the
// test body runs.
class PulseDeviceList : public testing::Test {
protected:
    void SetUp() override { PIXTREL_START_PULSE_OR_SKIP(server); }

    PulseTestServer server;
    LogCapture log;
};

struct DirectionCase {
    EndpointDirection flow;
    const char* name;
    std::vector<AudioDeviceInfo> expected;
};

TEST_F(PulseDeviceList, ListsSinksAndNonMonitorSourcesWithTheirDescriptions) {
    const AudioDeviceInfo sink{PulseTestServer::kSink, PulseTestServer::kSinkDescription};
    const AudioDeviceInfo source{PulseTestServer::kSource, PulseTestServer::kSourceDescription};
    // The name of each direction is the text Enumerate is expected to print between the brackets
    // of its first log line.
    const DirectionCase cases[] = {
        {kOutputs, "render", {sink}},
        {kInputs, "capture", {source}},
        {kOutputsAndInputs, "all", {sink, source}},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log so that each case is compared against only its own three lines.
        log.Clear();
        // The stale entry shows that Enumerate replaces the list rather than appending to it.
        std::vector<AudioDeviceInfo> devices{{"stale", "stale"}};
        ASSERT_TRUE(AudioDevices::Enumerate(log.Log(), c.flow, devices, CreatePulseEndpointLister));
        EXPECT_EQ(devices, c.expected);
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{
                      std::string("PulseDevices: Enumerating [") + c.name + "] devices\n",
                      "PulseDevices: Devices count = " + std::to_string(c.expected.size()) + "\n",
                      "PulseDevices: Enumeration finished\n"}));
    }
}

TEST_F(PulseDeviceList, FollowsTheServerAsEndpointsComeAndGo) {
    // Adds a second sink while the server is running; the text returned is later passed back to
    // unload-module to remove it.
    const std::string module = server.Pactl(
        "load-module module-null-sink sink_name=pixtrel_usb_sink "
        "sink_properties=device.description=Headset");
    ASSERT_NE(module, "");
    std::vector<AudioDeviceInfo> devices;
    ASSERT_TRUE(AudioDevices::Enumerate(log.Log(), kOutputs, devices, CreatePulseEndpointLister));
    // The test server's own sink is expected before the added one.
    EXPECT_EQ(devices, (std::vector<AudioDeviceInfo>{
                           {PulseTestServer::kSink, PulseTestServer::kSinkDescription},
                           {"pixtrel_usb_sink", "Headset"}}));

    // The same vector is enumerated again without being cleared, so it must shrink back to the
    // single sink.
    server.Pactl("unload-module " + module);
    ASSERT_TRUE(AudioDevices::Enumerate(log.Log(), kOutputs, devices, CreatePulseEndpointLister));
    EXPECT_EQ(devices, (std::vector<AudioDeviceInfo>{
                           {PulseTestServer::kSink, PulseTestServer::kSinkDescription}}));
}

// What a platform may report beyond what a PulseAudio server does: endpoints without a
// friendly name or without an id, and a failing list.
struct MadeListing {
    // Connect returns this flag; List returns the whole endpoints vector unless lists is false.
    bool connects = true;
    bool lists = true;
    std::vector<ListedEndpoint> endpoints;
};
// Read by every MadeLister; it must not be null when Enumerate runs.
MadeListing* madeListing = nullptr;

class MadeLister final : public EndpointLister {
public:
    bool Connect(std::string& error) override {
        // The error text is written whether or not the call succeeds, and only the caller decides
        // whether it is used.
        error = "Connection refused";
        return madeListing->connects;
    }
    // The direction flags are ignored, so the same listing comes back for every direction.
    bool List(bool, bool, std::vector<ListedEndpoint>& endpoints, std::string& error) override {
        error = "Access denied";
        if (!madeListing->lists) return false;
        endpoints = madeListing->endpoints;
        return true;
    }
};

std::unique_ptr<EndpointLister> CreateMadeLister() {
    return std::make_unique<MadeLister>();
}

TEST(DeviceList, EndpointsWithoutNameShowTheirIdAndThoseWithoutIdAreLeftOut) {
    MadeListing listing;
    // Of these four endpoints, "b" has no name and should appear as "b", and the one with an empty
    // id should be dropped. The count log still says 4, so the count is taken before any endpoint
    // is dropped.
    listing.endpoints = {{"a", "Speakers"}, {"b", ""}, {"", "Ghost"}, {"c", "Line out"}};
    madeListing = &listing;
    LogCapture log;
    std::vector<AudioDeviceInfo> devices;
    ASSERT_TRUE(AudioDevices::Enumerate(log.Log(), kOutputs, devices, CreateMadeLister));
    EXPECT_EQ(devices,
              (std::vector<AudioDeviceInfo>{{"a", "Speakers"}, {"b", "b"}, {"c", "Line out"}}));
    EXPECT_TRUE(log.Contains("PulseDevices: Devices count = 4\n"));
}

TEST(DeviceList, EmptyDirectionIsASuccess) {
    MadeListing listing;
    madeListing = &listing;
    LogCapture log;
    std::vector<AudioDeviceInfo> devices{{"stale", "stale"}};
    // An empty listing yields true and an emptied list, and the count line reads 0.
    EXPECT_TRUE(AudioDevices::Enumerate(log.Log(), kInputs, devices, CreateMadeLister));
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"PulseDevices: Enumerating [capture] devices\n",
                                        "PulseDevices: Devices count = 0\n",
                                        "PulseDevices: Enumeration finished\n"}));
}

TEST(DeviceList, FailedListGivesFalseAndAnEmptyList) {
    MadeListing listing;
    listing.lists = false;
    madeListing = &listing;
    LogCapture log;
    std::vector<AudioDeviceInfo> devices{{"stale", "stale"}};
    // When List fails, the stale entry is still cleared. The lister's error text appears after the
    // failure message, and no count line is written.
    EXPECT_FALSE(AudioDevices::Enumerate(log.Log(), kOutputs, devices, CreateMadeLister));
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"PulseDevices: Enumerating [render] devices\n",
                                        "PulseDevices: Listing sinks and sources failed: "
                                        "Access denied\n",
                                        "PulseDevices: Enumeration finished\n"}));
    // Only the failure stands out from the steps around it.
    EXPECT_EQ(log.Levels(),
              (std::vector<LogLevel>{LogLevel::kDebug, LogLevel::kError, LogLevel::kDebug}));
}

TEST(DeviceList, DirectionNames) {
    EXPECT_STREQ(AudioDevices::DataFlowName(0), "render");
    EXPECT_STREQ(AudioDevices::DataFlowName(1), "capture");
    EXPECT_STREQ(AudioDevices::DataFlowName(2), "all");
    EXPECT_STREQ(AudioDevices::DataFlowName(3), "???");
    EXPECT_STREQ(AudioDevices::DataFlowName(-1), "???");
}

}  // namespace
