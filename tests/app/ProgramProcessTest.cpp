// Runs the built program as a user would and ends it with a signal, as a logout or kill does.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "ProgramRun.h"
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

namespace {

// The signals the process ignores, from its status in /proc.
unsigned long long IgnoredSignals(pid_t pid) {
    const std::string status = ReadTextFile("/proc/" + std::to_string(pid) + "/status");
    const std::string key = "\nSigIgn:";
    const std::size_t at = status.find(key);
    if (at == std::string::npos) return 0;
    return std::stoull(status.substr(at + key.size()), nullptr, 16);
}

// True while the process runs, not yet a zombie waiting for its parent.
bool StillRunning(pid_t pid) {
    const std::string stat = ReadTextFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && stat.size() > nameEnd + 2 && stat[nameEnd + 2] != 'Z';
}

bool Ignores(unsigned long long ignored, int signalNumber) {
    return (ignored >> (signalNumber - 1)) & 1u;
}

}  // namespace

// A second signal (an impatient user, the logout's SIGHUP after its SIGTERM) arrives while the
// close sequence runs: it must not cut the sequence short, nor turn its clean end into "killed".
// The test holds the sequence at its last step by stopping the adapter's output, so that the
// second signal lands inside it for certain.
TEST(ProgramSecondSignalTest, SecondSignalWhileClosingIsIgnoredAndTheExitStaysClean) {
    ProgramRun program;
    PtyPair adapter;
    // The test's own descriptor on the device, opened before the program takes exclusive use.
    const int device = open(adapter.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(device, 0);
    Settings settings;
    settings.serialPort.name = adapter.SlavePath();
    settings.ws2812.ledCount = 3;
    settings.ws2812.turnOffOnClose = true;
    settings.frmMain.activeTabIndex = 1;
    ASSERT_NO_FATAL_FAILURE(program.Start(settings));
    ASSERT_NO_FATAL_FAILURE(program.WaitForLog("Application started\n"));
    ASSERT_TRUE(adapter.ReadUntilQuiet(50).empty());

    // The black frame cannot leave until the output is resumed.
    ASSERT_EQ(tcflow(device, TCOOFF), 0);
    ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
    ASSERT_NO_FATAL_FAILURE(program.WaitForLog("Application closing\n"));
    const unsigned long long ignored = IgnoredSignals(program.Pid());
    EXPECT_TRUE(Ignores(ignored, SIGTERM) && Ignores(ignored, SIGINT) && Ignores(ignored, SIGHUP))
        << std::hex << ignored;
    ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
    EXPECT_TRUE(StillRunning(program.Pid())) << "the close sequence was not held";

    ASSERT_EQ(tcflow(device, TCOON), 0);
    const Ws2812DecodeResult received = DecodeWs2812Line(adapter.Read(3 * 8));
    ASSERT_NO_FATAL_FAILURE(program.ExpectCleanExit());
    close(device);
    EXPECT_EQ(received.error, "");
    EXPECT_EQ(received.leds, std::vector<Ws2812Color>(3));

    EXPECT_TRUE(FileExists(program.settingsFile + ".bak"));
    Settings stored;
    ASSERT_EQ(stored.Read(program.settingsFile), 0);
    EXPECT_EQ(stored.frmMain.activeTabIndex, 1);
    EXPECT_EQ(program.Log().find("UART write failed"), std::string::npos) << program.Log();
}

// An adapter that takes no more bytes (a pseudo-terminal nobody reads, filled to the brim
// through the test's own descriptor) with 300 LEDs: SIGTERM still ends the program promptly
// with status 0 and the settings saved. The black frame cannot leave; it is given up after its
// bounded wait and the queued bytes are thrown away, so the close does not wait on the kernel.
TEST(ProgramStalledAdapterTest, SigtermEndsPromptlyWithTheSettingsSaved) {
    ProgramRun program;
    PtyPair adapter;
    const int device =
        open(adapter.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    ASSERT_GE(device, 0);
    Settings settings;
    settings.serialPort.name = adapter.SlavePath();
    settings.ws2812.ledCount = 300;
    settings.ws2812.turnOffOnClose = true;
    settings.frmMain.activeTabIndex = 1;
    ASSERT_NO_FATAL_FAILURE(program.Start(settings));
    ASSERT_NO_FATAL_FAILURE(program.WaitForLog("Application started\n"));
    // The port opens on the output thread, which may finish after the start-up; the program
    // holds the device's lock once it has (and has emptied the device's queues).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (flock(device, LOCK_EX | LOCK_NB) == 0) {
        flock(device, LOCK_UN);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << program.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(program.Log().find("COM port open failed"), std::string::npos) << program.Log();

    // Fill what the pseudo-terminal holds; nobody reads the other end. The kernel moves bytes
    // on to the reader's side in steps, so room can appear once more after a full write: full
    // means no room for a while.
    const std::vector<char> block(4096, 0x5b);
    std::size_t filled = 0;
    pollfd room{device, POLLOUT, 0};
    do {
        ssize_t n = 0;
        while ((n = write(device, block.data(), block.size())) > 0) {
            filled += static_cast<std::size_t>(n);
        }
        ASSERT_EQ(errno, EAGAIN);
    } while (poll(&room, 1, 300) > 0);
    ASSERT_GT(filled, 0u);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(program.EndWith(SIGTERM));
    const auto exitTime = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    close(device);
    // The bound is generous for a loaded machine; the old per-byte write bound took minutes.
    EXPECT_LT(exitTime, std::chrono::seconds(5)) << program.Log();
    RecordProperty("exit_ms", static_cast<int>(exitTime.count()));
    std::printf("stalled adapter, 300 LEDs: SIGTERM to exit %lld ms\n",
                static_cast<long long>(exitTime.count()));

    EXPECT_TRUE(FileExists(program.settingsFile + ".bak"));
    Settings stored;
    ASSERT_EQ(stored.Read(program.settingsFile), 0);
    EXPECT_EQ(stored.frmMain.activeTabIndex, 1);
    EXPECT_EQ(stored.ws2812.ledCount, 300u);
    EXPECT_NE(program.Log().find("Application closing\n"), std::string::npos);
    EXPECT_NE(program.Log().find("WS2812: The black frame did not leave in time, discarding it\n"),
              std::string::npos)
        << program.Log();
}
