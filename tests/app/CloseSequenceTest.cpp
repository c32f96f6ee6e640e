/*
 * Tests what closing the main window does, using the AppTest fixture. Closing stores the current
 * tab, the window geometry and the maximized state into the settings file. When configured, it
 * sends one all-black frame to the LED strip over a pseudo-terminal, read back and decoded by the
 * test. A second close request repeats neither step.
 */
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "AppFixture.h"
#include "support/PtyPair.h"
#include "support/Ws2812LineDecoder.h"

namespace {

// stat succeeds for any kind of entry, so a folder of that name also counts.
bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST_F(AppTest, ClosingStoresWindowAndTabIntoANewSettingsFile) {
    ASSERT_FALSE(FileExists(SettingsFile()));  // not even its folder exists yet
    appSettings.serialPort.openAtStartup = false;
    StartAndTick();
    Pages()->setCurrentIndex(2);
    // Above the least size the controls need, below the offscreen screen's 800 x 600.
    Main().resize(760, 480);
    Main().move(70, 90);
    QApplication::processEvents();

    // Closing through the exit action covers the menu path as well as a direct close().
    Find<QAction>("exitAction")->trigger();
    EXPECT_FALSE(Main().isVisible());

    const Settings stored = ReadSettingsFile();
    EXPECT_EQ(stored.frmMain.activeTabIndex, 2);
    EXPECT_EQ(stored.frmMain.width, 760);
    EXPECT_EQ(stored.frmMain.height, 480);
    // The stored position must match both the window's own report and the place it was moved to.
    EXPECT_EQ(stored.frmMain.positionX, Main().x());
    EXPECT_EQ(stored.frmMain.positionY, Main().y());
    EXPECT_EQ(stored.frmMain.positionX, 70);
    EXPECT_EQ(stored.frmMain.positionY, 90);
    EXPECT_FALSE(stored.frmMain.maximized);
    EXPECT_FALSE(stored.serialPort.openAtStartup);  // the rest of appSettings goes along
}

// A maximized window stores that it is maximized, and the geometry of its normal state, not the
// screen-filling one.
TEST_F(AppTest, ClosingWhileMaximizedKeepsTheNormalGeometry) {
    struct Case {
        const char* title;
        bool maximizedAtStart;
        QPoint movedTo;  // by the user before maximizing; (0, 0): not moved
        QPoint expectedPosition;
    };
    const Case cases[] = {
        {"maximized from the settings", true, {}, {40, 50}},
        {"maximized by the user", false, {}, {40, 50}},
        {"moved, then maximized", false, {120, 70}, {120, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Settings settings = QuietSettings();
        settings.frmMain.width = 760;
        settings.frmMain.height = 480;
        settings.frmMain.positionX = 40;
        settings.frmMain.positionY = 50;
        settings.frmMain.maximized = c.maximizedAtStart;
        WriteSettingsFile(settings);
        StartAndTick();
        // A move made before maximizing has to become the normal position that gets stored.
        if (!c.movedTo.isNull()) Main().move(c.movedTo);
        if (!c.maximizedAtStart) Main().showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(Main().isMaximized());
        // Otherwise the test could not tell the geometries apart.
        ASSERT_NE(Main().size(), QSize(760, 480));

        Main().close();
        const Settings stored = ReadSettingsFile();
        EXPECT_TRUE(stored.frmMain.maximized);
        EXPECT_EQ(stored.frmMain.width, 760);
        EXPECT_EQ(stored.frmMain.height, 480);
        // Without a move, the stored position is the one from the settings file, 40,50.
        EXPECT_EQ(QPoint(stored.frmMain.positionX, stored.frmMain.positionY), c.expectedPosition);
        // Stopping between cases lets the next StartAndTick start fresh from the rewritten file.
        Stop();
    }
}

// What reaches the strip when the program closes.
struct TurnOffCase {
    // expectBlackFrame says whether the close must send a frame. expectLogLine is the one log line
    // the case must produce, if any.
    const char* title;
    bool turnOffOnClose;
    bool portOpen;
    unsigned ledCount;
    bool expectBlackFrame;
    const char* expectLogLine;  // nullptr: none expected
};

void PrintTo(const TurnOffCase& c, std::ostream* out) {
    *out << c.title;
}

class TurnOffOnCloseTest : public AppTest, public ::testing::WithParamInterface<TurnOffCase> {};

TEST_P(TurnOffOnCloseTest, ClosingWritesABlackFrameOnlyWhenConfigured) {
    const TurnOffCase& c = GetParam();
    PtyPair adapter;
    Settings settings;
    settings.serialPort.name = adapter.SlavePath();
    settings.serialPort.openAtStartup = c.portOpen;
    settings.ws2812.ledCount = c.ledCount;
    settings.ws2812.turnOffOnClose = c.turnOffOnClose;
    WriteSettingsFile(settings);
    StartAndTick();
    ASSERT_EQ(Port().IsOpen(), c.portOpen);
    // Draining what was sent so far leaves only the bytes written by the close for the check
    // below.
    adapter.ReadUntilQuiet(50);  // whatever a page may have sent so far

    Main().close();
    EXPECT_FALSE(Port().IsOpen());
    const std::vector<std::uint8_t> bytes = adapter.ReadUntilQuiet(200);
    if (c.expectBlackFrame) {
        const Ws2812DecodeResult received = DecodeWs2812Line(bytes);
        EXPECT_EQ(received.error, "");
        // A black frame decodes to ledCount default colours with no decode error.
        EXPECT_EQ(received.leds, std::vector<Ws2812Color>(c.ledCount));
    } else {
        // Without a frame, nothing at all may reach the line.
        EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes";
    }
    if (c.expectLogLine != nullptr) {
        EXPECT_EQ(LogCount(c.expectLogLine), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnOffOnCloseTest,
    ::testing::Values(TurnOffCase{"OpenPort", true, true, 5, true, nullptr},
                      TurnOffCase{"NotConfigured", false, true, 5, false, nullptr},
                      TurnOffCase{"PortClosed", true, false, 5, false, nullptr},
                      TurnOffCase{"NoLeds", true, true, 0, false,
                                  "WS2812: Nothing to write, number of LEDs = 0\n"}),
    [](const ::testing::TestParamInfo<TurnOffCase>& info) {
        return std::string(info.param.title);
    });

// A second close request (a termination signal while closing) neither writes the file again
// nor sends another frame.
TEST_F(AppTest, CloseSequenceRunsOnce) {
    PtyPair adapter;
    Settings settings;
    settings.serialPort.name = adapter.SlavePath();
    settings.ws2812.ledCount = 2;
    WriteSettingsFile(settings);
    StartAndTick();
    Main().close();
    // Two LEDs give 16 bytes here, 8 for each LED.
    EXPECT_EQ(adapter.ReadUntilQuiet(200).size(), 16u);
    // Deleting the file makes any second write visible, because the file would then exist again.
    ASSERT_EQ(std::remove(SettingsFile().c_str()), 0);

    Main().close();
    EXPECT_FALSE(FileExists(SettingsFile()));
    EXPECT_TRUE(adapter.ReadUntilQuiet(100).empty());
}
