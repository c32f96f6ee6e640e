// The built program's command line as a user meets it: the answers that need no display, and
// a second start on the same settings file handing over to the running copy.

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

// Counts every place `line` occurs, resuming the search one character past each hit, so overlaps
// count: "aa" in "aaa" gives 2.
int Count(const std::string& text, const std::string& line) {
    int count = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

class SecondStartTest : public ::testing::Test {
protected:
    // Strips DISPLAY and WAYLAND_DISPLAY so no real display is ever used. With `withDisplay` the
    // offscreen platform stands in for one; without it QT_QPA_PLATFORM is removed too, so the
    // program finds no display at all. EXPECT rather than ASSERT, since gtest's fatal assertions
    // need a void function.
    std::unique_ptr<QProcess> Run(const QStringList& arguments, bool withDisplay = true) {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        if (withDisplay) {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            environment.remove("QT_QPA_PLATFORM");
        }
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(temp / "config"));
        environment.insert("XDG_STATE_HOME", QString::fromStdString(temp / "state"));
        // The second-start socket lives in the temporary folder: this test's own.
        environment.insert("TMPDIR", QString::fromStdString(temp.Path()));
        program->setProcessEnvironment(environment);
        program->start(ProgramBinary(), arguments);
        EXPECT_TRUE(program->waitForStarted(10000));
        return program;
    }

    std::string Log() const { return ReadTextFile(temp / "state/pixtrel/pixtrel.log"); }

    // Waits until the log holds `line` `times` times while `program` runs.
    void WaitForLog(const std::string& line, int times, const QProcess& program) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The log file is shared by every copy started from this fixture, because all get the same
        // XDG_STATE_HOME. Callers therefore wait for a running count, not just a first appearance.
        while (Count(Log(), line) < times) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << Log();
            ASSERT_EQ(program.state(), QProcess::Running) << Log();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string WriteSettings(const std::string& name) {
        Settings settings;
        // No port is opened at start-up, so no adapter is needed. The flushed file log lets
        // WaitForLog see each line as soon as it is written.
        settings.serialPort.openAtStartup = false;
        settings.logging.logToFile = true;
        settings.logging.flush = true;
        const std::string path = temp / name;
        EXPECT_EQ(settings.Write(path), 0);
        return path;
    }

    // The result of kill is not checked. A copy that has already ended shows up through
    // waitForFinished and its exit code.
    static void End(QProcess& program) {
        kill(static_cast<pid_t>(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 0);
    }

    TempDir temp;
};

TEST_F(SecondStartTest, AnswersWithoutADisplay) {
    auto version = Run({"--version"}, false);
    ASSERT_TRUE(version->waitForFinished(20000));
    EXPECT_EQ(version->exitCode(), 0);
    EXPECT_TRUE(version->readAllStandardOutput().startsWith("Pixtrel "));

    auto help = Run({"--help"}, false);
    ASSERT_TRUE(help->waitForFinished(20000));
    EXPECT_EQ(help->exitCode(), 0);
    EXPECT_TRUE(help->readAllStandardOutput().contains("--settings <file>"));

    // An unknown option ends with status 2 and a message on stderr only; stdout stays empty.
    auto wrong = Run({"--bogus"}, false);
    ASSERT_TRUE(wrong->waitForFinished(20000));
    EXPECT_EQ(wrong->exitCode(), 2);
    EXPECT_TRUE(wrong->readAllStandardError().contains("Unknown option 'bogus'"));
    EXPECT_TRUE(wrong->readAllStandardOutput().isEmpty());
}

TEST_F(SecondStartTest, SameSettingsShowsTheRunningCopyOtherSettingsRunBeside) {
    const std::string first = WriteSettings("first.json");
    const std::string second = WriteSettings("second.json");

    auto running = Run({"--settings", QString::fromStdString(first)});
    WaitForLog("Application started", 1, *running);

    // Same settings file: this start hands over and exits with 0. The running copy logs that it
    // shows its main window.
    auto again = Run({"--settings", QString::fromStdString(first)});
    ASSERT_TRUE(again->waitForFinished(20000));
    EXPECT_EQ(again->exitCode(), 0);
    WaitForLog("Started again: showing the main window", 1, *running);

    // A different settings file does not hand over. It logs the second "Application started" in
    // the shared log and keeps running.
    auto beside = Run({"--settings", QString::fromStdString(second)});
    WaitForLog("Application started", 2, *beside);
    EXPECT_EQ(beside->state(), QProcess::Running);

    End(*beside);
    End(*running);
    EXPECT_EQ(Count(Log(), "Application started"), 2);
}

// Copies started in the same instant, before any of them listens: one runs, the others hand
// over to it.
TEST_F(SecondStartTest, CopiesStartedTogetherLeaveOneRunning) {
    const QString file = QString::fromStdString(WriteSettings("settings.json"));
    std::vector<std::unique_ptr<QProcess>> copies;
    // All four start back to back, without waiting for any to reach its log line, so they race for
    // the same settings file.
    for (int i = 0; i < 4; ++i) copies.push_back(Run({"--settings", file}));

    // Three hand over and end; the fourth keeps running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<QProcess*> runningCopies;
    for (;;) {
        runningCopies.clear();
        for (auto& copy : copies) {
            // The 20 ms wait paces the loop and lets QProcess take note of copies that have ended.
            // The loop stops once at most one is left, and the assertion below also fails if none
            // is.
            copy->waitForFinished(20);
            if (copy->state() != QProcess::NotRunning) runningCopies.push_back(copy.get());
        }
        if (runningCopies.size() <= 1) break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "several copies run";
    }
    ASSERT_EQ(runningCopies.size(), 1u);
    QProcess* running = runningCopies.front();
    for (auto& copy : copies) {
        if (copy.get() == running) continue;
        EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy->exitCode(), 0);
    }
    ASSERT_NE(running, nullptr);
    // Each of the three handing-over copies makes the survivor log the line once, so the count
    // reaches 3.
    WaitForLog("Started again: showing the main window", 3, *running);
    WaitForLog("Application started", 1, *running);
    End(*running);
    // Only one copy ever got through its start-up: a second "Application started" would mean two
    // ran.
    EXPECT_EQ(Count(Log(), "Application started"), 1);
}

// Offscreen there is no notification area, so --minimized cannot hide the window: it says so
// and starts minimized instead of hidden.
TEST_F(SecondStartTest, MinimizedWithoutANotificationAreaSaysSoAndRuns) {
    const std::string file = WriteSettings("settings.json");
    auto plain = Run({"--settings", QString::fromStdString(file)});
    WaitForLog("Application started", 1, *plain);
    // A plain run first shows that the notification-area message never appears without
    // --minimized.
    End(*plain);
    EXPECT_EQ(Count(Log(), "No notification area available"), 0);

    auto minimized = Run({"--minimized", "--settings", QString::fromStdString(file)});
    // The log keeps the earlier run's line, so this copy's start is the second one.
    WaitForLog("Application started", 2, *minimized);
    EXPECT_EQ(Count(Log(), "No notification area available, showing the main window"), 1);
    End(*minimized);
}

}  // namespace
