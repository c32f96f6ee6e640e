// Runs the built program on a real X server, as a desktop user would start it, and looks at
// what the display sees: its windows, their titles, their window class and icon. Qt adds the
// application's display name to the titles it hands the window manager ("Log — Pixtrel").

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

std::string RunX11Tool(const char* tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(5000)) return {};
    return process.readAllStandardOutput().toStdString();
}

// The display the tests run on: the one named in the file PIXTREL_TEST_DISPLAY_FILE names, where
// CTest's fixture writes the display it started, else PIXTREL_TEST_DISPLAY.
std::string TestDisplay() {
    if (const char* file = std::getenv("PIXTREL_TEST_DISPLAY_FILE"); file != nullptr) {
        std::string name = ReadTextFile(file);
        while (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }
    const char* name = std::getenv("PIXTREL_TEST_DISPLAY");
    return name != nullptr ? name : "";
}

class XDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        display = TestDisplay();
        if (display.empty()) {
            const char* require = std::getenv("PIXTREL_REQUIRE_DISPLAY");
            if (require != nullptr && std::string(require) == "1") {
                FAIL() << "no X display named for the tests";
            }
            GTEST_SKIP() << "no X display for tests (set PIXTREL_TEST_DISPLAY, e.g. an Xvfb)";
        }
        settings.serialPort.openAtStartup = false;
    }

    void TearDown() override {
        if (program.state() == QProcess::NotRunning) return;
        kill(static_cast<pid_t>(program.processId()), SIGTERM);
        program.waitForFinished(20000);
    }

    void StartProgram() {
        const std::string folder = temp / "config" + "/pixtrel";
        ASSERT_EQ(mkdir((temp / "config").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(settings.Write(folder + "/pixtrel.json"), 0);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", QString::fromStdString(display));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(temp / "config"));
        environment.insert("XDG_STATE_HOME", QString::fromStdString(temp / "state"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(ProgramBinary(), {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // The display's window tree once a window with this title is on it.
    std::string WaitForWindow(const std::string& title) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string tree;
        while ((tree = WindowTree()).find("\"" + title + "\"") == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "no window \"" << title << "\" in:\n" << tree;
                return {};
            }
            if (ProgramEndedWithin(std::chrono::milliseconds(100))) return {};
        }
        return tree;
    }

    std::string WindowTree() {
        return RunX11Tool("xwininfo",
                          {"-display", QString::fromStdString(display), "-root", "-tree"});
    }

    // One of the window's X properties as xprop prints it.
    std::string WindowProperty(const std::string& windowId, const char* property) {
        return RunX11Tool("xprop", {"-display", QString::fromStdString(display), "-id",
                                    QString::fromStdString(windowId), property});
    }

    // The id of this program's window with exactly this title and a window class (Qt keeps a
    // classless 1x1 helper window under the same title). Other tests may run the program on
    // the same display at the same time; the window's process id tells them apart.
    std::string WaitForOwnWindow(const std::string& title) {
        const std::regex line("(0x[0-9a-f]+) \"" + title + "\": \\(\"");
        const std::string pid = "= " + std::to_string(program.processId()) + "\n";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const std::string tree = WindowTree();
            for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line);
                 it != std::sregex_iterator(); ++it) {
                const std::string id = (*it)[1].str();
                if (WindowProperty(id, "_NET_WM_PID").find(pid) != std::string::npos) return id;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "no window \"" << title << "\" of this program in:\n" << tree;
                return {};
            }
            if (ProgramEndedWithin(std::chrono::milliseconds(100))) return {};
        }
    }

    // Waits this long between looks at the display. The program's end is noticed only by
    // waiting for it: without an event loop, QProcess::state() would still say it runs.
    bool ProgramEndedWithin(std::chrono::milliseconds wait) {
        if (!program.waitForFinished(static_cast<int>(wait.count()))) return false;
        ADD_FAILURE() << "the program ended, exit code " << program.exitCode();
        return true;
    }

    void EndProgram() {
        ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 0);
    }

    std::string display;
    TempDir temp;
    Settings settings;
    QProcess program;
};

}  // namespace

TEST_F(XDisplay, LogWindowAppearsAtStartupWhenConfigured) {
    settings.logging.showWindowAtStartup = true;
    StartProgram();
    const std::string tree = WaitForWindow("Log \u2014 Pixtrel");
    EXPECT_NE(tree.find("\"Pixtrel\""), std::string::npos) << tree;
    EndProgram();
}

// The desktop groups the window under the menu entry by its window class, and shows the
// program's own icon for it.
TEST_F(XDisplay, MainWindowMatchesTheMenuEntryAndCarriesTheIcon) {
    StartProgram();
    const std::string windowId = WaitForOwnWindow("Pixtrel");
    ASSERT_FALSE(windowId.empty());

    const std::string entry =
        ReadTextFile(std::string(DesktopDataFolder()) + "/io.github.pixtrel.Pixtrel.desktop");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(entry, match, std::regex("\nStartupWMClass=([^\n]+)\n")));
    const std::string windowClass = WindowProperty(windowId, "WM_CLASS");
    EXPECT_NE(windowClass.find("\"" + match[1].str() + "\""), std::string::npos) << windowClass;

    // Qt may set the icon just after the window appears.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string icon;
    while ((icon = WindowProperty(windowId, "_NET_WM_ICON")).find("Icon (") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (128 x 128)"}) {
        EXPECT_NE(icon.find(size), std::string::npos) << size;
    }
    EndProgram();
}
