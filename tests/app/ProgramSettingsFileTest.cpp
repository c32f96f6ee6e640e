// The built program with settings files a user may really have: hand-edited ones, one in a
// folder that has become read-only or on a full disk, a huge one, and one that is a link into a
// dotfiles checkout. Each run ends with SIGTERM, as a logout does.

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "settings/JsonFile.h"
#include "settings/Settings.h"
#include "support/BuildPaths.h"
#include "support/ScratchMount.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

// True once the process has put its own handler on `signal`: the program then ends through its
// close sequence instead of being killed.
bool Catches(qint64 pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1)) & 1;
        }
    }
    return false;
}

std::vector<std::string> CopiesOf(const std::string& path) {
    std::vector<std::string> copies;
    const std::string prefix = fs::path(path).filename().string() + ".unreadable-";
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            copies.push_back(entry.path().string());
        }
    }
    return copies;
}

class ProgramSettingsFileTest : public ::testing::Test {
protected:
    // Starts the program on `settingsFile`; returns once it handles SIGTERM, or, when
    // `waitForTick`, once its log file says the start-up tick has run.
    void Start(const std::string& settingsFile, bool waitForTick) {
        program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(temp / "config"));
        environment.insert("XDG_STATE_HOME", QString::fromStdString(temp / "state"));
        environment.insert("TMPDIR", QString::fromStdString(temp.Path()));
        program->setProcessEnvironment(environment);
        program->start(ProgramBinary(), {"--settings", QString::fromStdString(settingsFile)});
        ASSERT_TRUE(program->waitForStarted(10000));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto ready = [&] {
            return waitForTick ? Log().find("Application started") != std::string::npos
                               : Catches(program->processId(), SIGTERM);
        };
        while (!ready()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << Log();
            ASSERT_EQ(program->state(), QProcess::Running) << Log();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Ends the program as a logout does; its exit status.
    int Terminate() {
        EXPECT_EQ(kill(static_cast<pid_t>(program->processId()), SIGTERM), 0);
        EXPECT_TRUE(program->waitForFinished(20000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        stderrText = program->readAllStandardError().toStdString();
        return program->exitCode();
    }

    std::string Log() const { return ReadTextFile(temp / "state/pixtrel/pixtrel.log"); }

    // Settings that log to a file (so that the start can be seen) and open no port.
    static Settings Logging() {
        Settings settings;
        settings.serialPort.openAtStartup = false;
        settings.logging.logToFile = true;
        settings.logging.flush = true;
        return settings;
    }

    TempDir temp;
    std::unique_ptr<QProcess> program;
    std::string stderrText;
};

// A hand edit the reader refuses is kept under a name of its own and reported; the program runs
// on defaults and its save leaves the copy alone. What the reader takes (a comma before a
// closing bracket, NaN) costs nothing or only the one field.
TEST_F(ProgramSettingsFileTest, HandEditedFilesLoseNothing) {
    const char* logging = R"("logging": {"logToFile": true, "flush": true})";
    const struct {
        const char* name;
        std::string text;
        bool kept;
        int baud;  // stored after the run
        const char* portName;
    } cases[] = {
        {"trailing comma",
         std::string(
             R"({"serialPort": {"baud": 9600, "name": "ttyACM3", "openAtStartup": false,},)") +
             logging + "}",
         false, 9600, "ttyACM3"},
        {"bare NaN",
         std::string(
             R"({"serialPort": {"baud": NaN, "name": "ttyACM3", "openAtStartup": false},)") +
             logging + "}",
         false, 2000000, "ttyACM3"},
        {"trailing comma before a comment",
         std::string(
             R"({"serialPort": {"baud": 9600, "name": "ttyACM3", "openAtStartup": false},)") +
             R"("ws2812": {"manualControl": [{"r": 1}, // the second LED went
             ]},)" +
             logging + "}",
         true, 2000000, "ttyUSB0"},
        {"bare -Infinity in a list",
         std::string(
             R"({"serialPort": {"baud": 9600}, "ws2812": {"manualControl": [{"r": -Infinity}]},)") +
             logging + "}",
         false, 9600, "ttyUSB0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = temp / (std::string(c.name) + ".json");
        WriteTextFile(file, c.text);
        ::unlink((temp / "state/pixtrel/pixtrel.log").c_str());

        Start(file, !c.kept);
        ASSERT_EQ(Terminate(), 0) << stderrText;

        const std::vector<std::string> copies = CopiesOf(file);
        Settings stored;
        ASSERT_EQ(stored.Read(file), kLoadOk);
        EXPECT_EQ(stored.serialPort.baud, c.baud);
        EXPECT_EQ(stored.serialPort.name, c.portName);
        if (!c.kept) {
            EXPECT_TRUE(copies.empty());
            EXPECT_EQ(stderrText.find("could not be used"), std::string::npos) << stderrText;
            continue;
        }
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadTextFile(copies[0]), c.text);
        EXPECT_NE(stderrText.find("pixtrel: Settings file " + file +
                                  " could not be used (not valid JSON: Line 2, Column 14 "),
                  std::string::npos)
            << stderrText;
        EXPECT_NE(stderrText.find("; kept as " + copies[0] + ", using the defaults\n"),
                  std::string::npos)
            << stderrText;
    }
}

// A read-only folder and a full disk, as a mount makes them: the save at the end fails, says so
// in the log and on stderr, the exit status is 1, and the old file is untouched.
TEST_F(ProgramSettingsFileTest, FailedSaveAtTheEndIsReportedAndKeepsTheOldFile) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full disk" : "read-only folder");
        const std::string folder = temp / (full ? "full" : "readonly");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ScratchMount mount(folder, 64 * 1024);
        if (!mount.Mounted()) GTEST_SKIP() << mount.Failure();
        const std::string file = folder + "/pixtrel.json";
        ::unlink((temp / "state/pixtrel/pixtrel.log").c_str());
        Settings settings = Logging();
        settings.serialPort.baud = 9600;
        ASSERT_EQ(settings.Write(file), kSaveOk);
        const std::string before = ReadTextFile(file);

        Start(file, true);
        if (full) {
            std::ofstream fill(folder + "/filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            }
        } else {
            ASSERT_TRUE(mount.MakeReadOnly());
        }
        EXPECT_EQ(Terminate(), 1);

        const std::string reason =
            std::string(full ? "No space left on device" : "Read-only file system") + " (writing " +
            file + ".next)";
        EXPECT_NE(
            stderrText.find("pixtrel: cannot save settings file " + file + ": " + reason + "\n"),
            std::string::npos)
            << stderrText;
        EXPECT_NE(Log().find("Cannot save settings file " + file + ": " + reason + "\n"),
                  std::string::npos)
            << Log();
        EXPECT_EQ(ReadTextFile(file), before);
        EXPECT_FALSE(PathExists(file + ".bak"));
        EXPECT_FALSE(PathExists(file + ".next"));
    }
}

// A 50 MB file is not read: it is checked by its size before the first byte, kept aside
// whole, and the program runs on the defaults (in well under a second; bench/ has no goal for
// it, and no time is measured here).
TEST_F(ProgramSettingsFileTest, HugeFileIsKeptAndNotRead) {
    const std::string file = temp / "pixtrel.json";
    {
        std::ofstream out(file, std::ios::binary);
        out << R"({"serialPort": {"baud": 9600}, "padding": ")";
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 50; ++i) out << block;
        out << "\"}\n";
    }
    const auto size = fs::file_size(file);

    Start(file, false);
    ASSERT_EQ(Terminate(), 0);

    const std::vector<std::string> copies = CopiesOf(file);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fs::file_size(copies[0]), size);
    EXPECT_NE(stderrText.find("could not be used (larger than 16 MiB, not read); kept as " +
                              copies[0] + ", using the defaults"),
              std::string::npos)
        << stderrText;
    Settings stored;
    ASSERT_EQ(stored.Read(file), kLoadOk);
    EXPECT_EQ(stored.serialPort.baud, 2000000);
    EXPECT_FALSE(PathExists(file + ".bak"));
}

// A settings file that is a link into a dotfiles checkout stays a link; its target is saved.
TEST_F(ProgramSettingsFileTest, LinkedFileStaysALinkAndItsTargetIsSaved) {
    ASSERT_EQ(::mkdir((temp / "dotfiles").c_str(), 0700), 0);
    const std::string target = temp / "dotfiles/pixtrel.json";
    const std::string link = temp / "pixtrel.json";
    // Written by hand, on one line: the save lays it out.
    const std::string handWritten =
        R"({"serialPort": {"baud": 9600, "openAtStartup": false}, "logging": {"logToFile": true, "flush": true}})";
    WriteTextFile(target, handWritten);
    ASSERT_EQ(::symlink("dotfiles/pixtrel.json", link.c_str()), 0);

    Start(link, true);
    ASSERT_EQ(Terminate(), 0);

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "dotfiles/pixtrel.json");
    EXPECT_EQ(ReadTextFile(target + ".bak"), handWritten);
    EXPECT_FALSE(PathExists(link + ".bak"));
    Settings stored;
    ASSERT_EQ(stored.Read(target), kLoadOk);
    EXPECT_EQ(stored.serialPort.baud, 9600);
    Json::Value root;
    stored.ToJson(root);
    EXPECT_EQ(ReadTextFile(target), StyledJsonText(root));
}

// A settings file that is a link to a device (here one like /dev/zero, made for the test; a FIFO
// where this user may not make devices) is not saved over: the failed save is reported like any
// other, the exit status is 1, and the link and the device stay as they were.
TEST_F(ProgramSettingsFileTest, LinkToADeviceIsNotSavedOver) {
    const std::string device = temp / "zero";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
        ASSERT_EQ(::mkfifo(device.c_str(), 0666), 0);
    }
    struct stat before {};
    ASSERT_EQ(::lstat(device.c_str(), &before), 0);
    const std::string link = temp / "pixtrel.json";
    ASSERT_EQ(::symlink(device.c_str(), link.c_str()), 0);

    Start(link, false);
    EXPECT_EQ(Terminate(), 1);

    const std::string reason = "Not a regular file (replacing " + device + ")";
    EXPECT_NE(stderrText.find("pixtrel: cannot save settings file " + link + ": " + reason + "\n"),
              std::string::npos)
        << stderrText;
    EXPECT_EQ(fs::read_symlink(link), device);
    struct stat after {};
    ASSERT_EQ(::lstat(device.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    for (const char* suffix : {".bak", ".next", ".bak.tmp"}) {
        EXPECT_FALSE(PathExists(device + suffix)) << suffix;
    }
}

}  // namespace
