// A change made in the settings dialog survives a SIGKILL: the program's own entry runs in a
// child process, the dialog's Apply is pressed in it, and the child is killed without any
// chance to save at its end.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/AppEntry.h"
#include "settings/JsonFile.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

// The child's end of the pipe on which it reports the Apply.
int appliedPipe = -1;

QWidget* TopLevel(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name) return widget;
    }
    return nullptr;
}

// Presses Apply in the open settings dialog with a new baud rate, and reports it.
void ApplyNewBaudRate() {
    QWidget* dialog = TopLevel("frmSettings");
    if (dialog == nullptr) ::_exit(3);
    dialog->findChild<QLineEdit*>("edSerialPortBaudrate")->setText("115200");
    dialog->findChild<QAbstractButton*>("btnApply")->click();
    if (::write(appliedPipe, "a", 1) != 1) ::_exit(4);
}

// Called by Qt as the application object is created: once the main window's start-up tick has
// run, the user opens the settings dialog and presses Apply.
void UseTheDialogOnceStarted() {
    auto* watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, [watch] {
        QWidget* main = TopLevel("frmMain");
        if (main == nullptr) return;
        const auto* startup = main->findChild<QTimer*>("tmrStartup");
        if (startup == nullptr || startup->isActive()) return;
        watch->stop();
        // The dialog runs its own loop; this runs inside it.
        QTimer::singleShot(0, &ApplyNewBaudRate);
        main->findChild<QAction*>("actShowSettings")->trigger();
    });
    watch->start(10);
}

[[noreturn]] void RunProgram(const TempDir& temp, const std::string& settingsFile) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1);
    ::setenv("TMPDIR", temp.Path().c_str(), 1);
    qAddPreRoutine(&UseTheDialogOnceStarted);
    std::string arguments[] = {"pixtrel", "--settings", settingsFile};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), nullptr};
    ::_exit(RunPixtrel(3, argv));
}

// Kills the child when the test ends early, so that no program outlives a failed test.
class ChildGuard {
public:
    explicit ChildGuard(pid_t child) : child_(child) {}
    ~ChildGuard() {
        if (child_ > 0 && ::kill(child_, SIGKILL) == 0) ::waitpid(child_, nullptr, 0);
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;
    void Reaped() { child_ = -1; }

private:
    pid_t child_;
};

TEST(KillAfterApplyTest, ChangeAppliedInTheDialogSurvivesSigkill) {
    TempDir temp;
    const std::string file = temp / "pixtrel.json";
    Settings settings;
    settings.serialPort.openAtStartup = false;
    ASSERT_EQ(settings.Write(file), kSaveOk);

    int applied[2];
    ASSERT_EQ(::pipe(applied), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(applied[0]);
        appliedPipe = applied[1];
        RunProgram(temp, file);
    }
    ChildGuard guard(child);
    ::close(applied[1]);
    pollfd wait{applied[0], POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 30000), 1) << "the dialog was not applied";
    char byte = 0;
    ASSERT_EQ(::read(applied[0], &byte, 1), 1);
    ::close(applied[0]);

    // The save follows the Apply through the event loop; wait for it, not for a time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Settings stored;
    while (!(stored.Read(file) == kLoadOk && stored.serialPort.baud == 115200)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << ReadTextFile(file);
        ASSERT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the program ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    guard.Reaped();
    ASSERT_TRUE(WIFSIGNALED(status));

    Settings afterKill;
    ASSERT_EQ(afterKill.Read(file), kLoadOk);
    EXPECT_EQ(afterKill.serialPort.baud, 115200);
    Json::Value backup;
    EXPECT_EQ(LoadJsonFile(file + ".bak", backup), kLoadOk);
    EXPECT_FALSE(PathExists(file + ".next"));
}

}  // namespace
