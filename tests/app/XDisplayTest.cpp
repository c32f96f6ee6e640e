// Runs the built program on a real X server, as a desktop user would start it: with the log
// window set to show at start-up, a window titled "Log" appears on the display. Qt adds the
// application's display name to the titles it hands the window manager ("Log — Pixtrel").

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

namespace {

// The names of the display's top-level windows, as xwininfo lists them.
std::string WindowTree(const std::string& display) {
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-display", QString::fromStdString(display), "-root", "-tree"});
    if (!xwininfo.waitForFinished(5000)) return {};
    return xwininfo.readAllStandardOutput().toStdString();
}

}  // namespace

TEST(XDisplay, LogWindowAppearsAtStartupWhenConfigured) {
    const char* display = std::getenv("PIXTREL_TEST_DISPLAY");
    if (display == nullptr || *display == '\0') {
        const char* require = std::getenv("PIXTREL_REQUIRE_DISPLAY");
        if (require != nullptr && std::string(require) == "1") {
            FAIL() << "PIXTREL_TEST_DISPLAY names no X display";
        }
        GTEST_SKIP() << "no X display for tests (set PIXTREL_TEST_DISPLAY, e.g. an Xvfb)";
    }

    TempDir temp;
    const std::string folder = temp / "config" + "/pixtrel";
    ASSERT_EQ(mkdir((temp / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Settings settings;
    settings.serialPort.openAtStartup = false;
    settings.logging.showWindowAtStartup = true;
    ASSERT_EQ(settings.Write(folder + "/pixtrel.json"), 0);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display);
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(temp / "config"));
    environment.insert("XDG_STATE_HOME", QString::fromStdString(temp / "state"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(ProgramBinary(), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string tree;
    while ((tree = WindowTree(display)).find("\"Log \u2014 Pixtrel\"") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << tree;
        ASSERT_EQ(program.state(), QProcess::Running);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(tree.find("\"Pixtrel\""), std::string::npos) << tree;

    ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
}
