#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTabWidget>
#include <QTimer>

#include "app/AppForms.h"
#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "ledout/OutputEngine.h"
#include "log/Log.h"
#include "settings/Paths.h"
#include "settings/Settings.h"
#include "shell/PageHost.h"
#include "support/LogCapture.h"
#include "support/QtEvents.h"
#include "support/TempDir.h"

// Starts the program's forms the way the entry does, against a settings file of the test's
// choosing in a private XDG folder, and collects the log while they live.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1);
    }

    void TearDown() override { Stop(); }

    static std::string SettingsFile() { return SettingsFilePath(ExecutableBaseName()); }

    static void WriteSettingsFile(const Settings& settings) {
        ASSERT_TRUE(EnsureParentFolder(SettingsFile()));
        ASSERT_EQ(settings.Write(SettingsFile()), 0);
    }

    static Settings ReadSettingsFile() {
        Settings stored;
        EXPECT_EQ(stored.Read(SettingsFile()), 0);
        return stored;
    }

    // A settings record whose port opens nothing, for tests about other things.
    static Settings QuietSettings() {
        Settings settings;
        settings.serialPort.openAtStartup = false;
        return settings;
    }

    // The forms as the entry creates them; the log is captured from here on. The test takes
    // the log window's place as the log's listener unless it asks to keep the window.
    void Start(bool keepLogWindow = false) {
        programLog = std::make_unique<Logger>();
        forms = CreateAppForms(*programLog, appSettings, PlatformAudioBackend(), startOptions);
        if (!keepLogWindow) forms->logWindow.reset();
        log = std::make_unique<LogCapture>(*programLog);
        if (holdTimers) HoldMainWindowTimers();
    }

    // The tests call the main window's timer handlers themselves. Left running, the real
    // timers would add ticks of their own whenever the test runs the event loop late, for
    // example a second start-up tick when showing the window takes longer than its delay.
    void HoldMainWindowTimers() {
        for (const char* name : {"tmrStartup", "tmrSerialReinit"}) Find<QTimer>(name)->stop();
    }

    // Start, show, and the start-up tick, with the port's outcome shown.
    void StartAndTick() {
        Start();
        Main().show();
        QApplication::processEvents();
        Main().onStartupTimeout();
        SettlePort();
    }

    // The re-open timer's tick, with its outcome shown.
    void ReinitTick() {
        Main().onSerialReinitTimeout();
        SettlePort();
    }

    // Ends the run as the entry does: the forms and their threads first, then the log, which
    // closes its file.
    void Stop() {
        log.reset();
        forms.reset();
        programLog.reset();
    }

    MainWindow& Main() { return *forms->mainWindow; }
    OutputEngine& Port() { return forms->output; }
    // Waits until the port's engine has finished every open asked for and the window has
    // taken in the news.
    // The engine posts its news just after its state shows the open finished: wait until the
    // window has shown the outcome too.
    void SettlePort() {
        ASSERT_TRUE(ProcessEventsUntil([this] {
            const OutputState state = Port().State();
            if (state.opening) return false;
            const QString label = PortLabel()->text();
            if (state.open) return label.contains(" opened");
            return state.openAttempts == 0 || label != "Serial port not opened";
        }));
        QApplication::processEvents();
    }
    TabManager& Tabs() { return forms->mainWindow->Host().Tabs(); }

    template <typename T>
    T* Find(const char* name) {
        T* widget = forms->mainWindow->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QTabWidget* Pages() { return Find<QTabWidget>("pages"); }
    QLabel* PortLabel() { return Find<QLabel>("lblSerialPortState"); }

    static bool IsRed(const QLabel* label) {
        return label->palette().color(label->foregroundRole()) == QColor(Qt::red);
    }
    static bool HasNormalColour(const QLabel* label) {
        return label->palette().color(label->foregroundRole()) ==
               QApplication::palette(label).color(QPalette::WindowText);
    }

    int LogCount(const std::string& line) const { return log->Count(line); }

    TempDir temp;
    // What the entry hands the forms; what a test sets here before Start is there before the
    // settings file is read.
    Settings appSettings;
    bool holdTimers = true;     // see HoldMainWindowTimers
    StartOptions startOptions;  // as from the command line
    // The program's log, as the entry owns it: made before the forms and gone after them.
    std::unique_ptr<Logger> programLog;
    std::unique_ptr<AppForms> forms;
    std::unique_ptr<LogCapture> log;
};
