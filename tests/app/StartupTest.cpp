/*
 * Checks what the main window looks like right after start: defaults on a first run, menus, tab
 * order, which page is shown, the restored tab, the LED count handed to pages, and the serial-port
 * label for each kind of configured port. Most tests call Start, then either StartAndTick or
 * onStartupTimeout directly, because the stored tab, the LED count and the port open all happen on
 * that start-up tick. The port tests point the settings at a pseudo-terminal, a missing path,
 * /dev/null or a regular file, and read the outcome from the label, the log and the port state.
 */
#include <sys/stat.h>

#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "AppFixture.h"
#include "app/FontApply.h"
#include "shell/LedPage.h"
#include "shell/TabManager.h"
#include "support/PtyPair.h"
#include "support/TextFiles.h"

namespace {

// Collects each tab's caption in tab order, so a whole strip compares with one vector equality; no
// tabs gives an empty vector.
std::vector<QString> TabCaptions(const QTabWidget* pages) {
    std::vector<QString> captions;
    for (int i = 0; i < pages->count(); ++i) captions.push_back(pages->tabText(i));
    return captions;
}

}  // namespace

TEST_F(AppTest, FirstRunWithoutSettingsFileUsesDefaults) {
    holdTimers = false;  // their state is under test
    Start();
    MainWindow& window = Main();
    EXPECT_EQ(window.objectName(), "frmMain");
    EXPECT_EQ(window.windowTitle(), "Pixtrel");
    EXPECT_EQ(window.size(), QSize(600, 400));
    EXPECT_EQ(window.pos(), QPoint(30, 30));
    // Never smaller than its controls need.
    EXPECT_EQ(window.minimumSize(), QSize(592, 400).expandedTo(window.minimumSizeHint()));
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    EXPECT_EQ(Find<QPushButton>("btnSerialOpen")->text(), "ttyUSB0 (re)open");
    EXPECT_EQ(PortLabel()->text(), "Serial port not opened");
    EXPECT_TRUE(HasNormalColour(PortLabel()));
    EXPECT_TRUE(PortLabel()->font().bold());
    // Tahoma 16 px where it is installed, elsewhere the desktop's font made as much larger.
    EXPECT_EQ(PortLabel()->font().pixelSize(), InstalledOrDesktopFont("Tahoma", 16).pixelSize());
    EXPECT_EQ(PortLabel()->font().family(), InstalledOrDesktopFont("Tahoma", 16).family());
    EXPECT_NE(Find<QWidget>("pnlTop"), nullptr);
    EXPECT_NE(Find<QStatusBar>("StatusBar"), nullptr);

    // Both timers are read before any tick; the re-init timer is checked only for being active and
    // for its interval.
    auto* startup = Find<QTimer>("tmrStartup");
    auto* reinit = Find<QTimer>("tmrSerialReinit");
    EXPECT_TRUE(startup->isActive());
    EXPECT_TRUE(startup->isSingleShot());
    EXPECT_EQ(startup->interval(), 100);
    EXPECT_TRUE(reinit->isActive());
    EXPECT_EQ(reinit->interval(), 2000);

    window.show();
    // Called directly rather than waiting for the start-up timer; SettlePort then lets the port
    // attempt finish before the label is read.
    window.onStartupTimeout();
    SettlePort();
    EXPECT_FALSE(startup->isActive());
    EXPECT_EQ(Pages()->currentIndex(), 0);
    EXPECT_TRUE(window.SerialOpenAttempted());  // serialPort.openAtStartup is on by default
    // The failure text is checked only where the device is absent, so the test holds whether or
    // not an adapter is plugged in.
    if (!PathExists("/dev/ttyUSB0")) {
        EXPECT_EQ(PortLabel()->text(),
                  "Failed to open ttyUSB0: missing: no such device (is the adapter plugged in?)");
        EXPECT_TRUE(IsRed(PortLabel()));
        EXPECT_EQ(LogCount("COM port open failed\n"), 1);
    }
    // Exactly one line, so a repeated start-up message also fails.
    EXPECT_EQ(LogCount("Application started\n"), 1);
}

TEST_F(AppTest, MenusCarryTheirCaptionsAndCommands) {
    Start();
    struct Expected {
        const char* menu;
        const char* title;
        std::vector<QString> items;
    };
    // Listed in menu bar order; the loop pairs entry i of this table with entry i of the bar, so
    // the order is part of the check. The & in E&xit is kept in the text as written.
    const Expected menus[] = {
        {"miFile", "File", {"Minimize to tray", "E&xit"}},
        {"miView", "View", {"Log"}},
        {"miSettings", "Configuration", {"Settings"}},
        {"miHelp", "Help", {"About"}},
    };
    const QList<QAction*> topItems = Find<QMenuBar>("MainMenu")->actions();
    // Exactly four entries, since the loop below indexes both lists 0 to 3.
    ASSERT_EQ(topItems.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(menus[i].menu);
        auto* menu = Find<QMenu>(menus[i].menu);
        EXPECT_EQ(topItems[i]->menu(), menu);
        EXPECT_EQ(menu->title(), menus[i].title);
        std::vector<QString> items;
        for (const QAction* action : menu->actions()) items.push_back(action->text());
        EXPECT_EQ(items, menus[i].items);
    }
    auto* exit = Find<QAction>("exitAction");
    EXPECT_EQ(exit->toolTip(), "Exit");
    EXPECT_EQ(exit->statusTip(), "Quits the application");
    EXPECT_TRUE(exit->shortcut().isEmpty());
    auto* tray = Find<QMenu>("trayMenu");
    ASSERT_EQ(tray->actions().size(), 2);
    EXPECT_EQ(tray->actions()[0]->text(), "Show");
    // The tray's first action doubles as its default action.
    EXPECT_EQ(tray->defaultAction(), tray->actions()[0]);
    EXPECT_EQ(tray->actions()[1]->text(), "Exit");
}

TEST_F(AppTest, PagesAreTabsInCreationOrder) {
    WriteSettingsFile(QuietSettings());
    Start();
    const std::vector<QString> first = {"Manual control", "Animations", "One for all"};
    const std::vector<QString> captions = TabCaptions(Pages());
    ASSERT_GE(captions.size(), first.size());
    // Only the first three captions are fixed; more pages may follow, and the next line ties the
    // tab count to the number of forms.
    EXPECT_EQ(std::vector<QString>(captions.begin(), captions.begin() + 3), first);
    EXPECT_EQ(Tabs().Forms().size(), captions.size());
    // Each tab must hold the very form the tab manager keeps at the same index, so tab order is
    // the order the forms were added.
    for (int i = 0; i < Pages()->count(); ++i) {
        EXPECT_EQ(Pages()->widget(i), Tabs().Forms()[static_cast<std::size_t>(i)]);
    }
}

// Each page fills its own tab and is on screen only while that tab is active.
TEST_F(AppTest, OnlyTheActiveTabsPageIsShown) {
    appSettings.serialPort.openAtStartup = false;
    StartAndTick();
    for (int active = 0; active < Pages()->count(); ++active) {
        Pages()->setCurrentIndex(active);
        QApplication::processEvents();
        for (int i = 0; i < Pages()->count(); ++i) {
            SCOPED_TRACE(Pages()->tabText(i).toStdString());
            // Checked for every tab, so one active page and all the others hidden are both
            // required.
            EXPECT_EQ(Pages()->widget(i)->isVisible(), i == active);
        }
        // The active page fills the area the tab widget gives it, which is its current widget's
        // parent.
        EXPECT_EQ(Pages()->widget(active)->size(),
                  Pages()->currentWidget()->parentWidget()->size());
    }
}

// The stored tab is restored only when it names an existing page.
TEST_F(AppTest, ActiveTabIndexRestoredOnlyWithinThePages) {
    // Stands for the page count, read at run time: one past the last valid index, which must fall
    // back to 0.
    const int kPageCountMarker = -1000;
    for (const int stored : {0, 2, -1, kPageCountMarker, 1000}) {
        Settings settings = QuietSettings();
        // A first start with the same settings only measures the page count; it is stopped before
        // the case's own file is written.
        WriteSettingsFile(settings);  // to learn the page count below
        Start();
        const int pageCount = Pages()->count();
        Stop();

        settings.frmMain.activeTabIndex = stored == kPageCountMarker ? pageCount : stored;
        SCOPED_TRACE(settings.frmMain.activeTabIndex);
        WriteSettingsFile(settings);
        Start();
        EXPECT_EQ(Pages()->currentIndex(), 0);  // before the start-up tick
        Main().onStartupTimeout();
        const int index = settings.frmMain.activeTabIndex;
        // A stored value counts only if 0 <= index < pageCount, otherwise tab 0. With, say, five
        // pages: 0 stays 0, 2 stays 2, while -1, 5 and 1000 all give 0.
        EXPECT_EQ(Pages()->currentIndex(), index >= 0 && index < pageCount ? index : 0);
        Stop();
    }
}

TEST_F(AppTest, StartupTickHandsTheLedCountToEveryPage) {
    Settings settings = QuietSettings();
    settings.ws2812.ledCount = 12;
    WriteSettingsFile(settings);
    Start();
    // A docked form that is no LED-mode page gets a tab but no count.
    auto* plain = new QWidget;
    plain->setWindowTitle("Plain");
    Tabs().AddForm(plain);
    // The tab caption comes from the widget's window title.
    EXPECT_EQ(Pages()->tabText(Pages()->count() - 1), "Plain");

    std::vector<LedPage*> ledPages;
    for (QWidget* form : Tabs().Forms()) {
        if (auto* page = qobject_cast<LedPage*>(form)) ledPages.push_back(page);
    }
    // Every form except the plain one is an LED page, and each holds 0 until the tick.
    EXPECT_EQ(ledPages.size(), Tabs().Forms().size() - 1);
    for (const LedPage* page : ledPages) EXPECT_EQ(page->ledCount, 0u);

    Main().onStartupTimeout();
    for (const LedPage* page : ledPages) EXPECT_EQ(page->ledCount, 12u);

    appSettings.ws2812.ledCount = 30;
    // After appSettings changes, UpdateLedCount hands the new count to every LED page without
    // another start-up tick.
    Main().UpdateLedCount();
    for (const LedPage* page : ledPages) EXPECT_EQ(page->ledCount, 30u);
}

// The port label after the start-up tick, by configured port.
struct PortCase {
    const char* title;
    bool openAtStartup;
    // Which kind of path the test builds for the port name; the paths are made at run time in the
    // test below.
    enum Name { kPtyPath, kPtyBelowDev, kMissing, kDevNull, kUpToDevNull, kRegularFile } name;
    // Whether the port should end up open, at start-up or after the button click.
    bool expectOpen;
};

// Lets a failing case be named by its title instead of a dump of the struct's bytes.
void PrintTo(const PortCase& c, std::ostream* out) {
    *out << c.title;
}

class StartupPortTest : public AppTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(StartupPortTest, LabelShowsTheOutcome) {
    const PortCase& c = GetParam();
    // Made for every case, even those that never use it, and alive until the test ends, so the
    // slave path stays valid while the app opens it.
    PtyPair pty;
    Settings settings;
    settings.serialPort.openAtStartup = c.openAtStartup;
    settings.serialPort.baud = 115200;
    switch (c.name) {
        case PortCase::kPtyPath:
            settings.serialPort.name = pty.SlavePath();
            break;
        case PortCase::kPtyBelowDev:  // "pts/N" is opened as /dev/pts/N
            settings.serialPort.name = pty.SlavePath().substr(std::string("/dev/").size());
            break;
        case PortCase::kMissing:
            settings.serialPort.name = temp / "no-such-adapter";
            break;
        case PortCase::kDevNull:
            settings.serialPort.name = "/dev/null";
            break;
        case PortCase::kUpToDevNull:
            // A relative path that climbs to /dev/null; the log check below names it through
            // ComPort::DevicePath, not as written.
            settings.serialPort.name = "../../dev/null";
            break;
        case PortCase::kRegularFile:  // a slip in the name
            settings.serialPort.name = temp / "ttyUSB0";
            // Given content so the end of the test can show the file was neither written nor
            // truncated.
            WriteTextFile(settings.serialPort.name, "keep me\n");
            break;
    }
    WriteSettingsFile(settings);
    StartAndTick();
    const QString name = QString::fromStdString(settings.serialPort.name);
    // The button shows the configured name as written, not the path it resolves to.
    EXPECT_EQ(Find<QPushButton>("btnSerialOpen")->text(), name + " (re)open");

    // With openAtStartup off the tick leaves the port closed; the click then makes the attempt, so
    // the checks below cover both routes.
    if (!c.openAtStartup) {
        EXPECT_EQ(PortLabel()->text(), "Serial port not opened");
        EXPECT_FALSE(Port().IsOpen());
        // The button is the user's way to open it.
        Find<QPushButton>("btnSerialOpen")->click();
        SettlePort();
    }
    EXPECT_EQ(Port().IsOpen(), c.expectOpen);
    if (c.expectOpen) {
        EXPECT_EQ(PortLabel()->text(), name + " opened, 115200 bps");
        EXPECT_TRUE(HasNormalColour(PortLabel()));
    } else {
        // The reason follows the name.
        EXPECT_TRUE(PortLabel()->text().startsWith("Failed to open " + name + ": "))
            << PortLabel()->text().toStdString();
        EXPECT_TRUE(IsRed(PortLabel()));
        EXPECT_EQ(LogCount("COM port open failed\n"), 1);
    }
    // Existing paths that are not serial devices: the log line uses the resolved device path,
    // while the label keeps the configured name.
    if (c.name == PortCase::kDevNull || c.name == PortCase::kUpToDevNull ||
        c.name == PortCase::kRegularFile) {
        EXPECT_EQ(
            LogCount(ComPort::DevicePath(settings.serialPort.name) + " is not a serial port\n"), 1);
        EXPECT_EQ(PortLabel()->text(), "Failed to open " + name + ": not a serial port");
    }
    if (c.name == PortCase::kRegularFile) {
        Main().close();  // turns the strip off, if there were a port
        EXPECT_EQ(ReadTextFile(settings.serialPort.name), "keep me\n");
    }
}

// Each case runs under its title; the third field picks the path, the fourth the expected outcome.
INSTANTIATE_TEST_SUITE_P(
    Ports, StartupPortTest,
    ::testing::Values(PortCase{"PtyByPath", true, PortCase::kPtyPath, true},
                      PortCase{"PtyBelowDev", true, PortCase::kPtyBelowDev, true},
                      PortCase{"MissingDevice", true, PortCase::kMissing, false},
                      PortCase{"OpenedByButton", false, PortCase::kPtyPath, true},
                      PortCase{"ButtonOnMissingDevice", false, PortCase::kMissing, false},
                      PortCase{"DevNull", true, PortCase::kDevNull, false},
                      PortCase{"UpToDevNull", true, PortCase::kUpToDevNull, false},
                      PortCase{"RegularFile", true, PortCase::kRegularFile, false},
                      PortCase{"ButtonOnRegularFile", false, PortCase::kRegularFile, false}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.title); });

TEST_F(AppTest, LabelTurnsBackToNormalColourWhenAFailedPortOpens) {
    Settings settings;
    settings.serialPort.name = temp / "adapter";
    WriteSettingsFile(settings);
    StartAndTick();
    ASSERT_TRUE(IsRed(PortLabel()));

    PtyPair pty;
    // The configured path becomes a link to the pty only after the failed start, so the button's
    // second attempt finds a working device under the same name.
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), (temp / "adapter").c_str()), 0);
    Find<QPushButton>("btnSerialOpen")->click();
    SettlePort();
    EXPECT_TRUE(Port().IsOpen());
    // The red is cleared by the successful open itself.
    EXPECT_TRUE(HasNormalColour(PortLabel()));
}
