#include <climits>
#include <optional>
#include <vector>

#include <QGuiApplication>
#include <QScreen>

#include "AppFixture.h"
#include "app/MonitorPlacement.h"

namespace {

struct HoldCase {
    int left;
    int top;
    bool held;
};

}  // namespace

// A 600 pixels wide window against a 1920 x 1080 monitor at (100, 200): each margin at its
// limit and one pixel beyond it.
TEST(MonitorPlacementTest, MarginsOfTheMonitorTest) {
    const QRect monitor(100, 200, 1920, 1080);
    const int width = 600;
    const HoldCase cases[] = {
        {500, 500, true},
        {100 - 600 - 30, 500, true},   // ends 30 pixels left of the monitor
        {100 - 600 - 31, 500, false},  // ends 31 pixels left of it
        {100 + 1920 + 30, 500, true},  // starts 30 pixels right of the monitor
        {100 + 1920 + 31, 500, false},
        {500, 200 - 5, true},  // top 5 pixels above the monitor
        {500, 200 - 6, false},
        {500, 200 + 1080 + 30, true},  // top 30 pixels below the monitor
        {500, 200 + 1080 + 31, false},
        {INT_MAX, INT_MAX, false},  // far out, no overflow
        {INT_MIN, INT_MIN, false},
    };
    for (const HoldCase& c : cases) {
        EXPECT_EQ(MonitorHoldsWindow(c.left, c.top, width, monitor), c.held)
            << "left " << c.left << ", top " << c.top;
    }
}

TEST(MonitorPlacementTest, LostWindowGoesToTheFirstMonitor) {
    const std::vector<QRect> monitors = {QRect(-1920, 100, 1920, 1080), QRect(0, 0, 2560, 1440)};
    // On the second monitor: stays.
    EXPECT_EQ(PlaceOnFirstMonitorIfLost(300, 300, 600, monitors), std::nullopt);
    // On a monitor that is gone: 50 pixels in from the first monitor's corner.
    EXPECT_EQ(PlaceOnFirstMonitorIfLost(3000, 300, 600, monitors), QPoint(-1870, 150));
    // No monitors at all: left alone.
    EXPECT_EQ(PlaceOnFirstMonitorIfLost(3000, 300, 600, {}), std::nullopt);
}

TEST_F(AppTest, WindowStoredOnAMissingMonitorMovesToTheFirstOneWhenShown) {
    const QRect first = QGuiApplication::screens().front()->availableGeometry();
    struct Case {
        QPoint stored;
        QPoint shown;
        int movedLines;
    };
    const Case cases[] = {
        {first.topLeft() + QPoint(5000, 5000), first.topLeft() + QPoint(50, 50), 1},
        {first.topLeft() + QPoint(-2000, 10), first.topLeft() + QPoint(50, 50), 1},
        {first.topLeft() + QPoint(100, 60), first.topLeft() + QPoint(100, 60), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.x());
        Settings settings = QuietSettings();
        settings.frmMain.positionX = c.stored.x();
        settings.frmMain.positionY = c.stored.y();
        WriteSettingsFile(settings);
        Start();
        Main().show();
        EXPECT_EQ(Main().pos(), c.shown);
        EXPECT_EQ(LogCount("Moving main window to first monitor\n"), c.movedLines);
        Stop();
    }
}
