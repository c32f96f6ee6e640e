#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "AppFixture.h"
#include "app/SettingsDialog.h"
#include "app/TrayIcon.h"
#include "shell/LedPage.h"
#include "shell/TabManager.h"
#include "support/PtyPair.h"

namespace {

// Runs `edit` on the settings dialog once it is open, then presses `button` to close it.
void AnswerDialog(SettingsDialog* settingsDialog, std::function<void(SettingsDialog&)> edit,
                  const char* button) {
    QTimer::singleShot(0, [settingsDialog, edit, button] {
        ASSERT_NE(settingsDialog, nullptr);
        ASSERT_TRUE(settingsDialog->isVisible());
        edit(*settingsDialog);
        auto* pressed = settingsDialog->findChild<QAbstractButton*>(button);
        ASSERT_NE(pressed, nullptr) << button;
        pressed->click();
    });
}

void SetPortName(SettingsDialog& dialog, const std::string& name) {
    auto* ports = dialog.findChild<QComboBox*>("cbSerialPorts");
    ASSERT_NE(ports, nullptr);
    ports->setCurrentText(QString::fromStdString(name));
}

void SetLedCount(SettingsDialog& dialog, const char* count) {
    auto* ledCount = dialog.findChild<QComboBox*>("cbLedCount");
    ASSERT_NE(ledCount, nullptr);
    ledCount->setCurrentText(count);
}

std::vector<std::uint32_t> PageLedCounts(const TabManager& tabs) {
    std::vector<std::uint32_t> counts;
    for (QWidget* form : tabs.Forms()) {
        if (auto* page = qobject_cast<LedPage*>(form)) counts.push_back(page->ledCount);
    }
    return counts;
}

}  // namespace

// After every close of the dialog the main window applies what appSettings holds: the port is
// opened again only when its name or rate changed and an open was attempted before.
TEST_F(AppTest, SettingsCommandReopensThePortOnlyForANewPortOrRate) {
    PtyPair first;
    PtyPair second;
    Settings settings = QuietSettings();
    settings.logging.timestamps = false;  // the dialog's Apply hands this to the log again
    settings.serialPort.name = first.SlavePath();
    WriteSettingsFile(settings);
    StartAndTick();
    auto* portButton = Main().findChild<QAbstractButton*>("btnSerialOpen");
    ASSERT_NE(portButton, nullptr);

    // Before any open attempt a new name only changes the button's caption.
    AnswerDialog(
        forms->settingsDialog.get(),
        [&](SettingsDialog& dialog) { SetPortName(dialog, second.SlavePath()); }, "btnApply");
    Main().ShowSettingsDialog();
    EXPECT_FALSE(Port().IsOpen());
    EXPECT_EQ(portButton->text().toStdString(), second.SlavePath() + " (re)open");

    portButton->click();
    SettlePort();
    ASSERT_TRUE(Port().IsOpen());
    const std::uint64_t opened = Port().State().openCount;

    // Only the LED count changed: the port stays as it is, every page gets the new count.
    AnswerDialog(
        forms->settingsDialog.get(), [](SettingsDialog& dialog) { SetLedCount(dialog, "12"); },
        "btnApply");
    Main().ShowSettingsDialog();
    SettlePort();
    EXPECT_EQ(Port().State().openCount, opened);
    EXPECT_EQ(appSettings.ws2812.ledCount, 12u);
    EXPECT_EQ(appSettings.ws2812.manualControl.size(), 12u);
    EXPECT_EQ(PageLedCounts(Tabs()), std::vector<std::uint32_t>(PageLedCounts(Tabs()).size(), 12u));

    // A port name edited and then cancelled leaves everything as it was.
    AnswerDialog(
        forms->settingsDialog.get(),
        [&](SettingsDialog& dialog) { SetPortName(dialog, first.SlavePath()); }, "btnCancel");
    Main().ShowSettingsDialog();
    EXPECT_EQ(appSettings.serialPort.name, second.SlavePath());
    EXPECT_EQ(LogCount("COM port open failed\n"), 0);

    // A new name after an attempt re-opens the port on the new device.
    AnswerDialog(
        forms->settingsDialog.get(),
        [&](SettingsDialog& dialog) { SetPortName(dialog, "/nonexistent/ttyUSB9"); }, "btnApply");
    Main().ShowSettingsDialog();
    SettlePort();
    EXPECT_FALSE(Port().IsOpen());
    EXPECT_EQ(LogCount("COM port open failed\n"), 1);
}

TEST_F(AppTest, SettingsCommandAppliesTheLogWindowLineLimit) {
    WriteSettingsFile(QuietSettings());
    Start(/*keepLogWindow=*/true);
    Main().show();
    Main().onStartupTimeout();
    AnswerDialog(
        forms->settingsDialog.get(),
        [](SettingsDialog& dialog) {
            auto* lines = dialog.findChild<QComboBox*>("cmbMaxUiLogLines");
            ASSERT_NE(lines, nullptr);
            lines->setCurrentText("200");
        },
        "btnApply");
    Main().ShowSettingsDialog();
    EXPECT_EQ(appSettings.logging.maxUiLogLines, 200u);
    EXPECT_EQ(forms->logWindow->MaxLines(), 200u);
}

// The offscreen platform has no notification area: hiding to it would strand the window, so
// "Minimize to tray" minimizes instead; the tray commands still show a hidden window.
TEST_F(AppTest, TrayCommandsShowAndHideTheWindow) {
    ASSERT_FALSE(TrayIcon::IsAvailable());
    WriteSettingsFile(QuietSettings());
    StartAndTick();

    auto* minimize = Main().findChild<QAction*>("miMinimizeTray");
    ASSERT_NE(minimize, nullptr);
    minimize->trigger();
    EXPECT_TRUE(Main().isVisible());
    EXPECT_TRUE(Main().isMinimized());

    Main().hide();
    auto* show = Main().findChild<QAction*>("miTrayShow");
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_TRUE(Main().isVisible());
    EXPECT_FALSE(Main().isMinimized());

    show->trigger();  // already visible: nothing changes
    EXPECT_TRUE(Main().isVisible());

    Main().ToggleVisibility();
    EXPECT_FALSE(Main().isVisible());
    Main().ToggleVisibility();
    EXPECT_TRUE(Main().isVisible());
}
