#include <QApplication>
#include <QStatusBar>

#include "AppFixture.h"
#include "shell/Shell.h"
#include "shell/TabManager.h"

TEST_F(AppTest, StatusTextGoesToTheMainWindowsStatusBar) {
    appSettings.serialPort.openAtStartup = false;
    StartAndTick();
    auto* statusBar = Find<QStatusBar>("StatusBar");
    SetStatusText("WS2812 write failed");
    EXPECT_EQ(statusBar->currentMessage(), "WS2812 write failed");
    SetStatusText("");
    EXPECT_EQ(statusBar->currentMessage(), "");
}

// A page is visible only while it is the active tab of a visible, not minimized main window.
TEST_F(AppTest, PageIsVisibleOnlyAsActiveTabOfAShownWindow) {
    appSettings.serialPort.openAtStartup = false;
    StartAndTick();
    ASSERT_GE(tabManager.Forms().size(), 2u);
    QWidget* first = tabManager.Forms()[0];
    QWidget* second = tabManager.Forms()[1];

    Pages()->setCurrentIndex(0);
    EXPECT_TRUE(IsPageVisible(first));
    EXPECT_FALSE(IsPageVisible(second));

    Pages()->setCurrentIndex(1);
    EXPECT_FALSE(IsPageVisible(first));
    EXPECT_TRUE(IsPageVisible(second));

    Main().showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(IsPageVisible(second));

    Main().showNormal();
    Main().hide();
    EXPECT_FALSE(IsPageVisible(second));
}
