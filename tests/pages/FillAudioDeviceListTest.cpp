/*
 * Checks that FillAudioDeviceList replaces a combo box's items and a parallel id list with a
 * "Default" entry followed by the endpoints a PulseAudio lister reports, and selects the
 * configured one. The whole suite shares one QApplication and one runtime directory. Each test
 * gets a fresh box holding a stale item, stale ids and a counter of index-change signals. The
 * first test runs several cases against a live test server that has an extra null sink, and the
 * second points the client at a socket that does not exist. Both expect filling to emit no
 * currentIndexChanged.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/linux/PulseEndpointLister.h"
#include "log/Log.h"
#include "pages/FillAudioDeviceList.h"
#include "support/PulseTestServer.h"

namespace {

class DeviceChoice : public testing::Test {
protected:
    // Runs once before any test. It forces Qt's offscreen platform, but setenv with overwrite 0
    // keeps a value already in the environment. It points XDG_RUNTIME_DIR at a private directory
    // and then creates the application, which must exist before any widget such as the fixture's
    // QComboBox is built.
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Qt would otherwise make a runtime folder of its own under /tmp.
        runtimeDir = std::make_unique<PulseTestServer>();
        setenv("XDG_RUNTIME_DIR", runtimeDir->Directory().c_str(), 1);
        // argc and argv are static because QApplication keeps references to them for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "audio_qt_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    // Destroys the application before the runtime directory it was told to use.
    static void TearDownTestSuite() {
        application.reset();
        runtimeDir.reset();
    }

    void SetUp() override {
        // The leftover item, together with the leftover deviceIds, shows that filling replaces
        // entries rather than appending to them.
        box.addItem("stale");
        // Counts every index change from here on. The tests expect zero, so filling must replace
        // the items and set the selection without emitting this signal.
        QObject::connect(&box, &QComboBox::currentIndexChanged, [this] { ++changeSignals; });
    }

    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (int i = 0; i < box.count(); ++i) items.push_back(box.itemText(i).toStdString());
        return items;
    }

    static std::unique_ptr<QApplication> application;
    static std::unique_ptr<PulseTestServer> runtimeDir;  // used for its private temp dir only
    Logger log;
    QComboBox box;
    std::vector<std::string> deviceIds{"old", "ids"};
    int changeSignals = 0;
};

std::unique_ptr<QApplication> DeviceChoice::application;
std::unique_ptr<PulseTestServer> DeviceChoice::runtimeDir;

TEST_F(DeviceChoice, DefaultFirstThenEndpointsWithTheConfiguredOneSelected) {
    PulseTestServer server;
    PIXTREL_START_PULSE_OR_SKIP(server);
    // Adds a second sink described as "Headset", so the server lists two sinks besides Default. An
    // empty Pactl result is treated as failure.
    ASSERT_NE(server.Pactl("load-module module-null-sink sink_name=pixtrel_usb_sink "
                           "sink_properties=device.description=Headset"),
              "");

    struct Case {
        bool input;
        std::string configured;
        std::vector<std::string> items;
        std::vector<std::string> ids;
        int selected;
    };
    // With "pixtrel_usb_sink" configured, index 2 is selected. An empty or unknown name falls back
    // to Default at 0. The input case lists sources only, so the added sink does not appear. Ids
    // always start with "" for Default.
    const Case cases[] = {
        {false,
         "pixtrel_usb_sink",
         {"Default", PulseTestServer::kSinkDescription, "Headset"},
         {"", PulseTestServer::kSink, "pixtrel_usb_sink"},
         2},
        {false,
         "",
         {"Default", PulseTestServer::kSinkDescription, "Headset"},
         {"", PulseTestServer::kSink, "pixtrel_usb_sink"},
         0},
        {false,
         "unplugged_sink",
         {"Default", PulseTestServer::kSinkDescription, "Headset"},
         {"", PulseTestServer::kSink, "pixtrel_usb_sink"},
         0},
        {true,
         PulseTestServer::kSource,
         {"Default", PulseTestServer::kSourceDescription},
         {"", PulseTestServer::kSource},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        // Compared after the call to show that the configured name comes back unchanged.
        const std::string configured = c.configured;
        // The same box and deviceIds are reused across cases, so each call must also discard the
        // previous case's entries.
        FillAudioDeviceList(log, &box, CreatePulseEndpointLister, deviceIds, c.input, configured);
        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(deviceIds, c.ids);
        EXPECT_EQ(box.currentIndex(), c.selected);
        EXPECT_EQ(configured, c.configured);
    }
    EXPECT_EQ(changeSignals, 0);
}

TEST_F(DeviceChoice, OnlyDefaultWithoutAServer) {
    PulseTestServer nothingThere;  // its directory holds no socket
    // Points the PulseAudio client at a socket path inside an empty directory, so connecting
    // fails.
    setenv("PULSE_SERVER", ("unix:" + nothingThere.Directory() + "/native").c_str(), 1);
    // Even with a sink name configured, the selection stays on Default when that sink is not
    // listed.
    FillAudioDeviceList(log, &box, CreatePulseEndpointLister, deviceIds, false,
                        "pixtrel_test_sink");
    EXPECT_EQ(Items(), std::vector<std::string>{"Default"});
    EXPECT_EQ(deviceIds, std::vector<std::string>{""});
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(changeSignals, 0);
}

}  // namespace
