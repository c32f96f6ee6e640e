#include <QAction>
#include <QPlainTextEdit>

#include "AppFixture.h"

// The main window's part in the log window's life: its line limit and the log's listener at
// start-up, showing it at start-up or on "Log", and storing its size at close.
TEST_F(AppTest, StartupMakesTheLogWindowTheListenerWithItsLineLimit) {
    Settings settings = QuietSettings();
    settings.logging.maxUiLogLines = 200;
    settings.logging.showWindowAtStartup = true;
    WriteSettingsFile(settings);

    Start(/*keepLogWindow=*/true);
    LogWindow* window = forms->logWindow.get();
    EXPECT_FALSE(window->IsAttachedToLog());
    EXPECT_FALSE(window->isVisible());

    Main().show();
    Main().onStartupTimeout();
    EXPECT_TRUE(window->IsAttachedToLog());
    EXPECT_EQ(window->MaxLines(), 200u);
    EXPECT_TRUE(window->isVisible());

    window->onUpdateTimeout();
    const auto* view = window->findChild<QPlainTextEdit*>("redMain");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->toPlainText().contains("Application started"))
        << view->toPlainText().toStdString();
}

TEST_F(AppTest, LogWindowStaysHiddenUntilAskedFor) {
    WriteSettingsFile(QuietSettings());
    Start(/*keepLogWindow=*/true);
    Main().show();
    Main().onStartupTimeout();
    EXPECT_FALSE(forms->logWindow->isVisible());

    auto* showLog = Main().findChild<QAction*>("actShowLog");
    ASSERT_NE(showLog, nullptr);
    EXPECT_TRUE(showLog->isEnabled());
    showLog->trigger();
    EXPECT_TRUE(forms->logWindow->isVisible());
}

TEST_F(AppTest, ClosingStoresTheLogWindowSize) {
    WriteSettingsFile(QuietSettings());
    Start(/*keepLogWindow=*/true);
    Main().show();
    Main().onStartupTimeout();
    forms->logWindow->resize(712, 333);
    Main().close();

    const Settings stored = ReadSettingsFile();
    EXPECT_EQ(stored.logging.windowWidth, 712u);
    EXPECT_EQ(stored.logging.windowHeight, 333u);
}
