/*
 * Checks two services the main window's page host gives to pages: putting text in the window's
 * status bar, and telling a page whether it counts as visible. Both tests turn off opening the
 * serial port at start-up and run the start-up tick first, so only the window and its tabs are
 * involved.
 */
#include <QApplication>
#include <QStatusBar>

#include "AppFixture.h"
#include "shell/PageHost.h"

TEST_F(AppTest, StatusTextGoesToTheMainWindowsStatusBar) {
    appSettings.serialPort.openAtStartup = false;
    StartAndTick();
    auto* statusBar = Find<QStatusBar>("StatusBar");
    Main().Host().SetStatusText("WS2812 write failed");
    EXPECT_EQ(statusBar->currentMessage(), "WS2812 write failed");
    // An empty text must clear the previous message rather than leave it shown.
    Main().Host().SetStatusText("");
    EXPECT_EQ(statusBar->currentMessage(), "");
}

// A page is visible only while it is the active tab of a visible, not minimized main window.
TEST_F(AppTest, PageIsVisibleOnlyAsActiveTabOfAShownWindow) {
    appSettings.serialPort.openAtStartup = false;
    StartAndTick();
    ASSERT_GE(Tabs().Forms().size(), 2u);
    QWidget* first = Tabs().Forms()[0];
    QWidget* second = Tabs().Forms()[1];

    Pages()->setCurrentIndex(0);
    EXPECT_TRUE(Main().Host().IsPageVisible(first));
    EXPECT_FALSE(Main().Host().IsPageVisible(second));

    Pages()->setCurrentIndex(1);
    EXPECT_FALSE(Main().Host().IsPageVisible(first));
    EXPECT_TRUE(Main().Host().IsPageVisible(second));

    Main().showMinimized();
    // Lets the minimize take effect before the host is asked.
    QApplication::processEvents();
    EXPECT_FALSE(Main().Host().IsPageVisible(second));

    Main().showNormal();
    // Restored first, then hidden, so this case tests hiding alone and not the minimized state.
    Main().hide();
    EXPECT_FALSE(Main().Host().IsPageVisible(second));
}
