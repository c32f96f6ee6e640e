#pragma once

#include <memory>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "app/StartOptions.h"
#include "audio/AudioBackend.h"

class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;
class LedPage;
class PageHost;
class Logger;
struct Settings;
class OutputEngine;
class PortStatusLabel;
class SettingsPersistence;
class AboutBox;
class LogWindow;
class SettingsDialog;
class TrayIcon;
class WindowPlacement;

// The program's main window: hosts the LED-mode pages as tabs, owns the serial port button and
// state label, opens the port at start-up and re-opens it after a loss, and on closing saves
// the settings (through its SettingsPersistence), optionally turns the strip off and closes
// the port.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Loads the settings file into `settings` and applies the window geometry and the logging
    // settings to `log`, which the window and its pages print to; the window and its pages work
    // on `settings` from then on. The window opens and closes the port through `output`; its
    // pages hand their frames to it and capture through `audio`.
    // `options` may name another settings file and a port for this run.
    MainWindow(Logger& log, Settings& settings, OutputEngine& output, AudioBackend audio,
               const StartOptions& options = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the pages get from this window; each page docks itself through it.
    PageHost& Host() { return *pageHost; }
    // The dialogs and the log window, created after this window; any of them may be null.
    void AttachForms(SettingsDialog* dialog, AboutBox* about, LogWindow* logView);

    // Re-opens the configured port; the outcome shows in serialPortStateLabel when it comes.
    void OpenSerialPort();
    // Points the log at its file (or none) and hands it the logging options.
    void ApplyLogSettings();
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
    // The settings file behind the window: its name, what reading it found, the saves.
    SettingsPersistence& Persistence() { return *persistence; }

    // Timer handlers, public so that the start-up and the re-open logic can be driven directly.
    void onStartupTimeout();
    void onSerialReinitTimeout();

    bool SerialOpenAttempted() const { return serialOpenAttempted; }

signals:
    // The close sequence begins (once); from here on the program ends.
    void closeSequenceStarted();

protected:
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
    // Out of the minimized state, raised and active.
    void RestoreToFront();
    // Hands the power keys of the settings to the limiter in front of the port.
    void ApplyPowerSettings();
    void ShowAboutBox();
    // The docked LED-mode pages in tab order.
    std::vector<LedPage*> Pages() const;

    bool serialOpenAttempted = false;
    bool closeSequenceDone = false;
    // Set for the duration of a close the user asked for (see UserClose).
    bool userClosing = false;

    QWidget* topPanel = nullptr;
    QPushButton* serialOpenButton = nullptr;
    PortStatusLabel* serialPortStateLabel = nullptr;
    QTabWidget* pages = nullptr;
    QTimer* serialReinitTimer = nullptr;
    QTimer* startupTimer = nullptr;
    QMenu* trayMenu = nullptr;
    TrayIcon* trayIcon = nullptr;

    Logger& log;
    Settings& settings;
    OutputEngine& output;
    AudioBackend audio;
    SettingsPersistence* const persistence;
    WindowPlacement* const placement;
    std::unique_ptr<PageHost> pageHost;
    // Guarded: a form may go before the main window does.
    QPointer<SettingsDialog> settingsDialog;
    QPointer<AboutBox> aboutBox;
    QPointer<LogWindow> logWindow;
};
