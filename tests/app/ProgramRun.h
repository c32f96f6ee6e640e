#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

// The built program, started as a user would, on a settings file in a private XDG folder and
// with its log going to a file the test reads.
class ProgramRun {
public:
    ProgramRun()
        : settingsFile(temp / "config/pixtrel/pixtrel.json"),
          logFile(temp / "state/pixtrel/pixtrel.log") {}

    // Writes `settings` with logging to the file switched on, and starts the program on them.
    void Start(Settings settings) {
        settings.logging.logToFile = true;
        settings.logging.flush = true;
        ASSERT_EQ(mkdir((temp / "config").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((temp / "config/pixtrel").c_str(), 0700), 0);
        ASSERT_EQ(settings.Write(settingsFile), 0);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(temp / "config"));
        environment.insert("XDG_STATE_HOME", QString::fromStdString(temp / "state"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(ProgramBinary(), {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    std::string Log() const { return ReadTextFile(logFile); }

    // Waits until the log holds `text`, which the program writes at the moment it gets there.
    void WaitForLog(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Log().find(text) == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no \"" << text << "\"\n"
                                                                  << Log();
            ASSERT_EQ(process.state(), QProcess::Running) << Log();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    pid_t Pid() const { return static_cast<pid_t>(process.processId()); }

    // Sends `signalNumber` and expects the program to end by itself with status 0.
    void EndWith(int signalNumber) {
        ASSERT_EQ(kill(Pid(), signalNumber), 0);
        ExpectCleanExit();
    }

    void ExpectCleanExit() {
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << Log();
        EXPECT_EQ(process.exitCode(), 0) << Log();
    }

    TempDir temp;
    const std::string settingsFile;
    const std::string logFile;
    QProcess process;
};
