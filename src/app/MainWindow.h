#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPalette>
#include <QPointer>

#include "app/StartOptions.h"
#include "audio/AudioBackend.h"
#include "settings/UnreadableFile.h"

class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;
class LedPage;
class PageHost;
struct Settings;
class OutputEngine;
struct PowerLimitNotice;
class AboutBox;
class LogWindow;
class SettingsDialog;
class TrayIcon;

// The program's main window: hosts the LED-mode pages as tabs, owns the serial port button and
// state label, opens the port at start-up and re-opens it after a loss, and on closing saves
// the settings, optionally turns the strip off and closes the port.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Loads the settings file into `settings` and applies the window geometry and the logging
    // settings; the window and its pages work on `settings` from then on. The window opens and
    // closes the port through `output`; its pages hand their frames to it and
    // capture through `audio`.
    // `options` may name another settings file and a port for this run.
    MainWindow(Settings& settings, OutputEngine& output, AudioBackend audio,
               const StartOptions& options = {}, QWidget* parent = nullptr);
    // Releases the process-wide log.
    ~MainWindow() override;

    // What the pages get from this window; each page docks itself through it.
    PageHost& Host() { return *pageHost; }
    // The dialogs and the log window, created after this window; any of them may be null.
    void AttachForms(SettingsDialog* settingsDialog, AboutBox* about, LogWindow* log);

    // Re-opens the configured port; the outcome shows in serialPortStateLabel when it comes.
    void OpenSerialPort();
    // Points the log at its file (or none) and hands it the logging options.
    void ApplyLogSettings();
    // Moves the window to the first monitor when no monitor holds it any more.
    void EnsureOnScreen();
    // Hands ws2812.ledCount to every docked LED-mode page.
    void UpdateLedCount();

    // Shows the settings dialog on the settings, then applies whatever it left there.
    void ShowSettingsDialog();
    // The tray icon's left click: hides a shown window, shows and raises a hidden one.
    void ToggleVisibility();
    void onMinimizeToTrayTriggered();
    void onTrayShowTriggered();
    // A second start with the same settings: shows the window, restored and in front.
    void BringToFront();
    // The file the settings are read from and saved to.
    const std::string& SettingsFileName() const { return settingsFile; }
    // The settings file a window made with `options` uses.
    static std::string SettingsFileFor(const StartOptions& options);

    // Timer handlers, public so that the start-up and the re-open logic can be driven directly.
    void onStartupTimeout();
    void onSerialReinitTimeout();
    // Saves the settings when they changed since the last save.
    void onSettingsSaveTimeout();

    // A stored setting changed: saved at once when the last save is 2 s ago or more, else when
    // that time has passed, so that a crash or a kill loses at most the last 2 s of changes.
    // Nothing is saved for changes before the start-up tick.
    void SettingsChanged();
    // The least time between two saves of changes.
    static constexpr int kSettingsSaveIntervalMs = 2000;

    // What reading the settings file found at creation.
    const SettingsLoadReport& LoadReport() const { return loadReport; }
    // 1 when the settings could not be saved at the close, else 0: the program's exit status.
    int ExitStatus() const { return exitSaveFailed ? 1 : 0; }

    bool SerialOpenAttempted() const { return serialOpenAttempted; }

signals:
    // The close sequence begins (once); from here on the program ends.
    void closeSequenceStarted();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    // Closing on the user's command (File > Exit, the tray's Exit): a failed save asks what to
    // do. A close from a termination signal does not.
    void UserClose();
    void CreateMenus();
    void CreateTrayIcon();
    void LoadSettings();
    // False when the closing is put off: the save failed and the user is asked.
    bool ReadyToClose(bool askOnSaveFailure);
    // Saves the settings (with the stored port in place of one given for this run only) unless
    // the text is `lastSavedText` and `always` is false. False with the reason on failure.
    bool SaveSettings(bool always, std::string& failure);
    // The document the settings are saved as.
    std::string SettingsText() const;
    // Logs a failed save and prints it on stderr.
    void ReportSaveFailure(const std::string& failure);
    // Offers Retry and Quit after a failed save at the close, without blocking.
    void AskAfterFailedSave(const std::string& failure);
    // Tells the user, without blocking, that the settings file was unreadable and kept aside.
    void ShowLoadReport();
    void StoreWindowGeometry();
    void RememberShownInNormalState();
    // Out of the minimized state, raised and active.
    void RestoreToFront();
    void ShowSerialPortState(const QString& text, bool failed);
    // The output engine's news: the outcome of an open, a lost port.
    void OutputChanged();
    // The port label with the frames per second that currently leave the wire.
    void RefreshPortRate();
    // The port label tells when the power limiter dims frames, and shows the port's state
    // again when it stops.
    void ShowPowerNotice(const PowerLimitNotice& notice);
    // Hands the power keys of the settings to the limiter in front of the port.
    void ApplyPowerSettings();
    void ShowAboutBox();
    // The docked LED-mode pages in tab order.
    std::vector<LedPage*> Pages() const;

    bool serialOpenAttempted = false;
    // The open attempts whose outcome the label shows.
    std::uint64_t shownOpenAttempts = 0;
    bool powerNoticeShown = false;
    bool closeSequenceDone = false;
    // Set for the duration of a close the user asked for (see UserClose).
    bool userClosing = false;
    // The user chose to quit after a failed save; the close sequence then does not save.
    bool quitWithoutSaving = false;
    bool exitSaveFailed = false;
    // Changes are saved from the start-up tick on.
    bool saveChanges = false;
    // The document last saved (or read), to skip saves that would change nothing; and the last
    // failure reported, so that a disk that stays full is not reported every 2 s.
    std::string lastSavedText;
    std::string lastReportedFailure;
    QElapsedTimer sinceLastSave;
    SettingsLoadReport loadReport;
    // Whether the window has been on screen in its normal state (not maximized, minimized or
    // full screen); until then its normal geometry is the frame position it was given.
    bool shownInNormalState = false;

    QWidget* topPanel = nullptr;
    QPushButton* serialOpenButton = nullptr;
    QLabel* serialPortStateLabel = nullptr;
    QTabWidget* pages = nullptr;
    QTimer* serialReinitTimer = nullptr;
    QTimer* portRateTimer = nullptr;
    QTimer* startupTimer = nullptr;
    QTimer* settingsSaveTimer = nullptr;
    QPointer<QMessageBox> msgSettingsNotSaved;
    QMenu* trayMenu = nullptr;
    QAction* showAboutAction = nullptr;
    QAction* showSettingsAction = nullptr;
    QAction* showLogAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* minimizeToTrayAction = nullptr;
    TrayIcon* trayIcon = nullptr;

    QPalette normalLabelPalette;
    QPalette failedLabelPalette;
    // What the port label said last about the port itself.
    QString serialPortStateText = "Serial port not opened";
    bool serialPortStateFailed = false;

    Settings& settings;
    OutputEngine& output;
    AudioBackend audio;
    const std::string settingsFile;
    // A port given for this run only, and the stored name that is saved in its place.
    const std::string portForThisRun;
    std::string storedPortName;
    std::unique_ptr<PageHost> pageHost;
    // Guarded: a form may go before the main window does.
    QPointer<SettingsDialog> settingsDialog;
    QPointer<AboutBox> aboutBox;
    QPointer<LogWindow> logWindow;
};
