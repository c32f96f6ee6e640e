// What the main window does with the settings file beyond reading it at the start and saving it
// at the close: an unreadable file kept aside and shown, changes saved while the program runs,
// and a save that fails reported, with the choice to retry or quit.

#include <sys/stat.h>

#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "AppFixture.h"
#include "app/SettingsDialog.h"
#include "app/SettingsPersistence.h"
#include "pages/ManualControlPage.h"
#include "support/QtEvents.h"
#include "support/TextFiles.h"

namespace {

class SettingsPersistenceTest : public AppTest {
protected:
    QMessageBox* Box(const char* name) { return Main().findChild<QMessageBox*>(name); }

    // The stored document, once it holds `want` (saves come from the event loop).
    bool WaitForSaved(const std::function<bool(const Settings&)>& want) {
        return ProcessEventsUntil([&] {
            Settings stored;
            return stored.Read(SettingsFile()) == kLoadOk && want(stored);
        });
    }

    // A folder where the save writes its new text: every save fails, for root too.
    void BlockSaves() { ASSERT_EQ(::mkdir((SettingsFile() + ".next").c_str(), 0700), 0); }
    void UnblockSaves() { ASSERT_EQ(::rmdir((SettingsFile() + ".next").c_str()), 0); }
};

TEST_F(SettingsPersistenceTest, UnreadableFileIsKeptAsideAndTheUserIsToldOnce) {
    Settings settings = QuietSettings();
    settings.serialPort.baud = 9600;
    WriteSettingsFile(settings);
    // A hand edit that went wrong: a comma before a comment closing a list.
    std::string text = ReadTextFile(SettingsFile());
    const std::string edited = text.replace(text.rfind('}'), 1, ", // done\n]}");
    WriteTextFile(SettingsFile(), edited);

    StartAndTick();
    const SettingsLoadReport& report = Main().Persistence().loadReport();
    ASSERT_TRUE(report.KeptAside());
    EXPECT_EQ(report.keptAs.rfind(SettingsFile() + ".unreadable-", 0), 0u) << report.keptAs;
    EXPECT_EQ(ReadTextFile(report.keptAs), edited);
    EXPECT_EQ(appSettings.serialPort.baud, 2000000);  // the defaults

    EXPECT_TRUE(log->Contains(report.Message(SettingsFile()) + "\n"));
    QMessageBox* box = Box("msgSettingsFileKeptAside");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_TRUE(box->text().contains(QString::fromStdString(report.keptAs)))
        << box->text().toStdString();
    EXPECT_EQ(Main().findChildren<QMessageBox*>().size(), 1);

    Main().close();
    EXPECT_EQ(ReadTextFile(report.keptAs), edited);
    EXPECT_EQ(ReadSettingsFile().serialPort.baud, 2000000);
    EXPECT_EQ(Main().Persistence().exitStatus(), 0);
}

TEST_F(SettingsPersistenceTest, ChangesAreSavedWithinTwoSecondsOfMakingThem) {
    WriteSettingsFile(QuietSettings());
    Start();
    Main().show();
    // Before the start-up tick the window and its pages are still being set up: no save.
    Pages()->setCurrentIndex(3);
    QApplication::processEvents();
    EXPECT_FALSE(PathExists(SettingsFile() + ".bak"));
    Main().onStartupTimeout();
    EXPECT_FALSE(Find<QTimer>("tmrSettingsSave")->isActive());

    // The first change is saved at once: the last save is more than 2 s ago.
    Pages()->setCurrentIndex(2);
    ASSERT_TRUE(WaitForSaved([](const Settings& s) { return s.frmMain.activeTabIndex == 2; }));

    // The next, right after, waits for the rest of the 2 s; further changes go along with it.
    Pages()->setCurrentIndex(1);
    auto* timer = Find<QTimer>("tmrSettingsSave");
    ASSERT_TRUE(timer->isActive());
    EXPECT_GT(timer->remainingTime(), 0);
    EXPECT_LE(timer->remainingTime(), SettingsPersistence::kSaveIntervalMs);
    Pages()->setCurrentIndex(4);
    EXPECT_EQ(ReadSettingsFile().frmMain.activeTabIndex, 2);
    Main().Persistence().saveIfChanged();  // the 2 s have passed
    EXPECT_EQ(ReadSettingsFile().frmMain.activeTabIndex, 4);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(SettingsPersistenceTest, DialogApplyAndPageEditsAreSaved) {
    Settings settings = QuietSettings();
    settings.ws2812.manualControl.assign(8, Ws2812Color{10, 20, 30});
    WriteSettingsFile(settings);
    StartAndTick();

    SettingsDialog* dialog = forms->settingsDialog.get();
    QTimer::singleShot(0, [dialog] {
        dialog->findChild<QLineEdit*>("edSerialPortBaudrate")->setText("115200");
        dialog->findChild<QAbstractButton*>("btnApply")->click();
    });
    Main().ShowSettingsDialog();
    ASSERT_TRUE(WaitForSaved([](const Settings& s) { return s.serialPort.baud == 115200; }));

    Main().Persistence().saveIfChanged();  // no waiting for the 2 s
    forms->manualControlPage->findChild<QPushButton*>("btnClearAll")->click();
    ASSERT_TRUE(Find<QTimer>("tmrSettingsSave")->isActive());
    Main().Persistence().saveIfChanged();
    EXPECT_EQ(ReadSettingsFile().ws2812.manualControl, std::vector<Ws2812Color>(8));

    // A change that leaves the document as it is writes nothing: the backup stays.
    const std::string backup = ReadTextFile(SettingsFile() + ".bak");
    Pages()->setCurrentIndex(Pages()->currentIndex());
    Main().Host().SettingsChanged();
    Main().Persistence().saveIfChanged();
    EXPECT_EQ(ReadTextFile(SettingsFile() + ".bak"), backup);
}

TEST_F(SettingsPersistenceTest, FailedSaveOfAChangeIsReportedOnce) {
    WriteSettingsFile(QuietSettings());
    StartAndTick();
    BlockSaves();
    const std::string line = "Cannot save settings file " + SettingsFile() +
                             ": Is a directory (writing " + SettingsFile() + ".next)\n";
    for (int tab : {1, 2, 3}) {
        Pages()->setCurrentIndex(tab);
        Main().Persistence().saveIfChanged();
    }
    EXPECT_EQ(LogCount(line), 1);
    UnblockSaves();
    Pages()->setCurrentIndex(4);
    Main().Persistence().saveIfChanged();
    EXPECT_EQ(ReadSettingsFile().frmMain.activeTabIndex, 4);
}

// File > Exit with a save that fails: the window stays and asks; Retry saves once the cause is
// gone, Quit ends without saving. Either way the close sequence then completes.
TEST_F(SettingsPersistenceTest, FailedSaveAtExitOffersRetryOrQuit) {
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "quit");
        WriteSettingsFile(QuietSettings());
        const std::string before = ReadTextFile(SettingsFile());
        StartAndTick();
        Pages()->setCurrentIndex(2);
        BlockSaves();
        log->Clear();

        Find<QAction>("exitAction")->trigger();
        EXPECT_TRUE(Main().isVisible());
        EXPECT_EQ(LogCount("Cannot save settings file " + SettingsFile() +
                           ": Is a directory (writing " + SettingsFile() + ".next)\n"),
                  1);
        QMessageBox* box = Box("msgSettingsNotSaved");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(ProcessEventsUntil([box] { return box->isVisible(); }));
        EXPECT_TRUE(box->text().contains("Is a directory"));

        UnblockSaves();
        box->findChild<QAbstractButton*>(retry ? "btnRetrySave" : "btnQuitWithoutSaving")->click();
        ASSERT_TRUE(ProcessEventsUntil([this] { return !Main().isVisible(); }));
        EXPECT_EQ(Main().Persistence().exitStatus(), retry ? 0 : 1);
        if (retry) {
            EXPECT_EQ(ReadSettingsFile().frmMain.activeTabIndex, 2);
        } else {
            EXPECT_EQ(ReadTextFile(SettingsFile()), before);
        }
        Stop();
        ::unlink(SettingsFile().c_str());
        ::unlink((SettingsFile() + ".bak").c_str());
        appSettings = Settings{};
    }
}

// A close without the user (a termination signal, a logout) asks nothing: it reports the
// failure and ends with exit status 1.
TEST_F(SettingsPersistenceTest, FailedSaveAtAClosingByTheSystemAsksNothing) {
    WriteSettingsFile(QuietSettings());
    const std::string before = ReadTextFile(SettingsFile());
    StartAndTick();
    BlockSaves();
    Main().close();
    EXPECT_FALSE(Main().isVisible());
    EXPECT_EQ(Box("msgSettingsNotSaved"), nullptr);
    EXPECT_EQ(Main().Persistence().exitStatus(), 1);
    EXPECT_EQ(ReadTextFile(SettingsFile()), before);
}

}  // namespace
