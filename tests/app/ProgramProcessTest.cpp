// Runs the built program as a user would and ends it with a signal, as a logout or kill does.

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "support/BuildPaths.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"
#include "support/Ws2812LineDecoder.h"

namespace {

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

class ProgramSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ProgramSignalTest, SignalRunsTheCloseSequenceAndExitsWithZero) {
    TempDir temp;
    PtyPair adapter;
    const std::string folder = "/pixtrel/";
    const std::string settingsFile = temp / "config" + folder + "pixtrel.json";
    const std::string logFile = temp / "state" + folder + "pixtrel.log";

    Settings settings;
    settings.serialPort.name = adapter.SlavePath();
    settings.ws2812.ledCount = 3;
    settings.ws2812.turnOffOnClose = true;
    settings.frmMain.activeTabIndex = 1;
    settings.logging.logToFile = true;
    settings.logging.flush = true;
    ASSERT_EQ(mkdir((temp / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((temp / "config" + folder).c_str(), 0700), 0);
    ASSERT_EQ(settings.Write(settingsFile), 0);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(temp / "config"));
    environment.insert("XDG_STATE_HOME", QString::fromStdString(temp / "state"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(ProgramBinary(), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The start-up tick has run (port opened) once its last line is in the log.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadTextFile(logFile).find("Application started") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << ReadTextFile(logFile);
        ASSERT_EQ(program.state(), QProcess::Running);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(FileExists(settingsFile + ".bak"));

    ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), GetParam()), 0);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const Ws2812DecodeResult received = DecodeWs2812Line(adapter.ReadUntilQuiet(200));
    EXPECT_EQ(received.error, "");
    EXPECT_EQ(received.leds, std::vector<Ws2812Color>(3));

    // Saved through the safe sequence: the file the program started with is now the backup.
    EXPECT_TRUE(FileExists(settingsFile + ".bak"));
    Settings stored;
    ASSERT_EQ(stored.Read(settingsFile), 0);
    EXPECT_EQ(stored.frmMain.activeTabIndex, 1);
    EXPECT_EQ(stored.serialPort.name, adapter.SlavePath());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });
