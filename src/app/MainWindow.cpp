/*
 * Builds and runs the main window: the serial button and state label above the page tabs, the
 * menus, the tray icon, two timers and the close sequence. The constructor creates the widgets,
 * then the menus, which yield trayMenu, then the tray icon, which needs that menu, and only then
 * loads the settings. A single-shot timer finishes start-up from the event loop: it attaches the
 * log window, restores the tab, opens the port if configured and starts the pages. A 2 s timer
 * re-opens a lost port once a first open was tried. Every close goes through ReadyToClose, which
 * saves, turns the strip off, closes the port and quits.
 */
#include "app/MainWindow.h"

#include <string>
#include <vector>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AboutBox.h"
#include "app/FontApply.h"
#include "app/LogWindow.h"
#include "app/MainMenus.h"
#include "app/PortStatusLabel.h"
#include "app/PowerSettings.h"
#include "app/SettingsDialog.h"
#include "app/SettingsPersistence.h"
#include "app/TrayIcon.h"
#include "app/WindowFit.h"
#include "app/WindowPlacement.h"
#include "ledout/ComPort.h"
#include "ledout/OutputEngine.h"
#include "ledout/PowerLimiter.h"
#include "log/Log.h"
#include "settings/Paths.h"
#include "settings/Settings.h"
#include "shell/LedPage.h"
#include "shell/PageHost.h"

namespace {

// How often onSerialReinitTimeout looks at the port state.
constexpr int kSerialReinitIntervalMs = 2000;
// The timer can only fire from the event loop, so whatever happens between construction and the
// loop, such as AttachForms, is already in place when onStartupTimeout runs.
constexpr int kStartupDelayMs = 100;
// The black frame at exit may take this long to leave; a stalled adapter must not hold up
// the end of the program.
constexpr auto kTurnOffWait = std::chrono::milliseconds(300);

// A default ScreenSize when Qt reports no primary screen; persistence->load takes this size to
// clamp the window.
ScreenSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    return {screen->geometry().width(), screen->geometry().height()};
}

// `name` is an argument, not part of the format, so a '%' in it is copied as it is: Format("%s
// (re)open", "COM3") gives "COM3 (re)open".
QString Format(const char* format, const std::string& name) {
    return QString::asprintf(format, name.c_str());
}

}  // namespace

MainWindow::MainWindow(Logger& log, Settings& settings, OutputEngine& output, AudioBackend audio,
                       const StartOptions& options, QWidget* parent)
    : QMainWindow(parent),
      log(log),
      settings(settings),
      output(output),
      audio(audio),
      persistence(new SettingsPersistence(this, log, settings, options)),
      placement(new WindowPlacement(this, log, settings)) {
    // CreateMenus sets trayMenu, which CreateTrayIcon hands to the icon, and LoadSettings writes
    // to serialOpenButton and to pageHost's limiter, both made in CreateComponents, so this order
    // must hold.
    CreateComponents();
    CreateMenus();
    CreateTrayIcon();
    LoadSettings();
}

void MainWindow::CreateTrayIcon() {
    trayIcon = new TrayIcon(this);
    // The icon pointer passed to the handler is not used.
    trayIcon->onLeftButtonDown = [this](TrayIcon*) { ToggleVisibility(); };
    trayIcon->SetPopupMenu(trayMenu);
    trayIcon->SetIcon(windowIcon());  // an empty picture gets a drawn stand-in
    trayIcon->SetHint("Pixtrel");
    trayIcon->SetVisible(true);
}

MainWindow::~MainWindow() = default;

void MainWindow::AttachForms(SettingsDialog* dialog, AboutBox* about, LogWindow* logView) {
    settingsDialog = dialog;
    aboutBox = about;
    logWindow = logView;
}

void MainWindow::CreateComponents() {
    setObjectName("frmMain");
    setWindowTitle("Pixtrel");
    setFont(InstalledOrDesktopFont("Tahoma", 11));
    resize(584, 354);

    auto* client = new QWidget(this);
    client->setObjectName("client");
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    topPanel = new QWidget(client);
    topPanel->setObjectName("pnlTop");
    // As high as the button and the label in the desktop's font need.
    topPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* topLayout = new QHBoxLayout(topPanel);
    topLayout->setContentsMargins(8, 6, 8, 6);
    topLayout->setSpacing(12);

    serialOpenButton = new QPushButton("COMx (re)init", topPanel);
    serialOpenButton->setObjectName("btnSerialOpen");
    connect(serialOpenButton, &QPushButton::clicked, this, [this] { OpenSerialPort(); });
    topLayout->addWidget(serialOpenButton);

    serialPortStateLabel = new PortStatusLabel(output, settings, topPanel);
    QFont stateFont = InstalledOrDesktopFont("Tahoma", 16);
    stateFont.setBold(true);
    serialPortStateLabel->setFont(stateFont);
    topLayout->addWidget(serialPortStateLabel, 1);
    clientLayout->addWidget(topPanel);

    pages = new QTabWidget(client);
    pages->setObjectName("pages");
    clientLayout->addWidget(pages, 1);
    setCentralWidget(client);

    statusBar()->setObjectName("StatusBar");
    statusBar()->setSizeGripEnabled(true);
    // PageHost is handed the tab widget and the status bar, so both must exist first; its two
    // callbacks forward power notices and output changes to the state label.
    pageHost = std::make_unique<PageHost>(pages, statusBar(), log, settings, output, audio);
    pageHost->onPowerNotice = [this](const PowerLimitNotice& notice) {
        serialPortStateLabel->showPowerNotice(notice);
    };
    pageHost->onOutputChanged = [this] { serialPortStateLabel->outputChanged(); };
    // Pages docked later raise the minimum again.
    KeepAtLeastLayoutMinimum(this, QSize(592, 400));

    serialReinitTimer = new QTimer(this);
    serialReinitTimer->setObjectName("tmrSerialReinit");
    serialReinitTimer->setInterval(kSerialReinitIntervalMs);
    connect(serialReinitTimer, &QTimer::timeout, this, &MainWindow::onSerialReinitTimeout);
    // Ticks from now on, but onSerialReinitTimeout does nothing until OpenSerialPort has run once.
    serialReinitTimer->start();

    startupTimer = new QTimer(this);
    startupTimer->setObjectName("tmrStartup");
    startupTimer->setInterval(kStartupDelayMs);
    startupTimer->setSingleShot(true);
    connect(startupTimer, &QTimer::timeout, this, &MainWindow::onStartupTimeout);
    startupTimer->start();

    // A change in any page marks the settings as changed; closeAgainRequested retries the close as
    // UserClose, so a failed save on that path asks the user again.
    pageHost->SetSettingsChangedHandler([this] { persistence->settingsChanged(); });
    connect(persistence, &SettingsPersistence::closeAgainRequested, this, &MainWindow::UserClose);
}

void MainWindow::CreateMenus() {
    MainWindowCommands commands;
    commands.showAbout = [this] { ShowAboutBox(); };
    commands.showSettings = [this] { ShowSettingsDialog(); };
    commands.showLog = [this] {
        if (logWindow != nullptr) logWindow->ShowAndRaise();
    };
    commands.exit = [this] { UserClose(); };
    commands.minimizeToTray = [this] { onMinimizeToTrayTriggered(); };
    commands.showFromTray = [this] { onTrayShowTriggered(); };
    trayMenu = CreateMainMenus(this, commands);
}

void MainWindow::LoadSettings() {
    // The settings clamp the window size to the screen.
    persistence->load(PrimaryScreenSize());

    placement->restore();

    ApplyLogSettings();
    ApplyPowerSettings();

    // Replaces the "COMx (re)init" text set in CreateComponents with the configured port name.
    serialOpenButton->setText(Format("%s (re)open", settings.serialPort.name));
}

void MainWindow::ApplyPowerSettings() {
    pageHost->Power().SetConf(PowerLimitConfOf(settings.ws2812));
}

void MainWindow::ApplyLogSettings() {
    const LogConf& logging = settings.logging;
    // With logToFile the log writes to a file named after the executable's base name, whose folder
    // is created first if needed; otherwise it is handed an empty path. The options below are
    // applied either way.
    if (logging.logToFile) {
        const std::string path = LogFilePath(ExecutableBaseName());
        EnsureParentFolder(path);
        log.SetLogFile(path);
    } else {
        log.SetLogFile("");
    }
    log.SetFlush(logging.flush);
    log.SetMaxFileSize(static_cast<std::uint32_t>(logging.maxFileSize));
    log.SetTimestamps(logging.timestamps);
    log.SetLogRotate(logging.logRotate);
}

void MainWindow::onStartupTimeout() {
    startupTimer->stop();
    // Lines logged before this point reach only the log file.
    if (logWindow != nullptr) {
        // The line limit is set before attaching, so the first lines queued already keep to it.
        logWindow->SetMaxLines(settings.logging.maxUiLogLines);
        logWindow->AttachToLog();
    }
    persistence->logLoadProblem();

    const int activeTab = settings.frmMain.activeTabIndex;
    // A stored index outside the tabs docked by now is ignored and the current tab stays as it is.
    if (activeTab >= 0 && activeTab < pages->count()) pages->setCurrentIndex(activeTab);
    // Connected only after the stored tab is restored, so the restore does not itself mark the
    // settings changed.
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        settings.frmMain.activeTabIndex = index;
        persistence->settingsChanged();
    });

    if (settings.serialPort.openAtStartup) OpenSerialPort();

    for (LedPage* page : Pages()) page->StartIfSetToStartByItself();

    UpdateLedCount();

    if (logWindow != nullptr && settings.logging.showWindowAtStartup) logWindow->show();

    log.Print(LogLevel::kInfo, "Application started\n");
    persistence->startupFinished();
}

void MainWindow::OpenSerialPort() {
    // Set before opening, whether or not the open succeeds, so from now on the re-init timer and
    // ShowSettingsDialog may re-open the port.
    serialOpenAttempted = true;
    const Settings::SerialPort& port = settings.serialPort;
    OutputEngine::Pacing pacing;
    // Pacing is handed over on every open, so a changed latch gap takes effect at the next
    // (re)open.
    pacing.latchGap = std::chrono::microseconds(settings.ws2812.latchGapUs);
    output.SetPacing(pacing);
    output.Open(ComPort::DevicePath(port.name), port.baud, settings.ws2812.ledCount);
}

void MainWindow::onSerialReinitTimeout() {
    // Nothing happens before the first open attempt or with autoReinit off; a port that is open or
    // still opening is left alone, so an open under way is not started over.
    if (!serialOpenAttempted || !settings.serialPort.autoReinit) return;
    const OutputState state = output.State();
    if (!state.open && !state.opening) OpenSerialPort();
}

std::vector<LedPage*> MainWindow::Pages() const {
    std::vector<LedPage*> docked;
    for (QWidget* form : pageHost->Tabs().Forms()) {
        // Forms that are not LedPage are skipped, as qobject_cast gives null for them.
        if (auto* page = qobject_cast<LedPage*>(form)) docked.push_back(page);
    }
    return docked;
}

void MainWindow::UpdateLedCount() {
    for (LedPage* page : Pages()) page->SetLedCount(settings.ws2812.ledCount);
}

void MainWindow::ShowSettingsDialog() {
    if (settingsDialog == nullptr) return;
    // Only the port name and baud are compared after the dialog; a change in either re-opens the
    // port below.
    const std::string previousPortName = settings.serialPort.name;
    const int previousBaud = settings.serialPort.baud;

    // Whatever the dialog's outcome, the steps below apply what the settings hold now.
    settingsDialog->target = &settings;
    settingsDialog->lastFrameLoad = pageHost->Power().LastLoad();
    // exec is modal and returns when the dialog closes; `applied` only decides whether the
    // settings are marked changed at the end.
    const bool applied = settingsDialog->exec() == QDialog::Accepted;

    const bool onTop = settings.frmMain.alwaysOnTop;
    // The flag is touched only when it differs, as setting it re-creates the native window and
    // hides it.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);  // re-creating the window hides it
        if (shown) show();
    }
    ApplyLogSettings();
    ApplyPowerSettings();
    if (logWindow != nullptr) {
        logWindow->SetMaxLines(settings.logging.maxUiLogLines);
        if (logWindow->isVisible()) logWindow->RefreshFromSettings();
    }
    for (LedPage* page : Pages()) page->ApplySettings();
    serialOpenButton->setText(Format("%s (re)open", settings.serialPort.name));
    // Without an earlier open attempt a changed port waits for the first open instead of being
    // opened here.
    if (serialOpenAttempted && (settings.serialPort.name != previousPortName ||
                                settings.serialPort.baud != previousBaud)) {
        OpenSerialPort();
    }
    UpdateLedCount();
    if (applied) persistence->settingsChanged();
}

void MainWindow::ToggleVisibility() {
    // Once hidden, nothing else runs; a window that has just been shown is also un-minimized,
    // raised and passed to placement->ensureOnScreen.
    setVisible(!isVisible());
    if (!isVisible()) return;
    RestoreToFront();
    placement->ensureOnScreen();
}

void MainWindow::RestoreToFront() {
    // Clears only the minimized bit, so a maximized or full-screen state is kept.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void MainWindow::onMinimizeToTrayTriggered() {
    // Without a notification area nothing would lead back to a hidden window.
    if (!TrayIcon::IsAvailable()) {
        showMinimized();
        return;
    }
    hide();
}

void MainWindow::onTrayShowTriggered() {
    // Shows a hidden window and leaves a visible one as it is, where ToggleVisibility would hide
    // it.
    if (!isVisible()) ToggleVisibility();
}

void MainWindow::BringToFront() {
    log.Print(LogLevel::kInfo, "Started again: showing the main window\n");
    // A visible window is only un-minimized and raised; a hidden one is shown through
    // ToggleVisibility, which also calls placement->ensureOnScreen.
    if (isVisible()) {
        RestoreToFront();
    } else {
        ToggleVisibility();
    }
}

void MainWindow::ShowAboutBox() {
    if (aboutBox != nullptr) aboutBox->exec();
}

void MainWindow::UserClose() {
    // close() calls closeEvent before returning, so userClosing is set exactly while closeEvent
    // reads it.
    userClosing = true;
    close();
    userClosing = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window's close button is the user's command too.
    if (!ReadyToClose(userClosing || event->spontaneous())) {
        event->ignore();
        return;
    }
    event->accept();
}

bool MainWindow::ReadyToClose(bool askOnSaveFailure) {
    // A termination signal may arrive while the window is already closing; the strip is
    // turned off and the file written once.
    if (closeSequenceDone) return true;
    // Set before saving so that a close arriving during the save returns true at once; cleared
    // again when the save fails, so a later close runs the whole sequence.
    closeSequenceDone = true;

    placement->store();
    if (logWindow != nullptr) {
        // The log window's size is stored with the rest, even when it is hidden.
        settings.logging.windowWidth = static_cast<unsigned>(logWindow->width());
        settings.logging.windowHeight = static_cast<unsigned>(logWindow->height());
    }
    settings.frmMain.activeTabIndex = pages->currentIndex();

    // A failed save that is not accepted puts the close off; closeEvent then ignores the event and
    // the window stays.
    if (!persistence->saveAtClose(askOnSaveFailure)) {
        closeSequenceDone = false;
        return false;
    }
    // From here on the program ends whatever happens (before this point a failed save may
    // still hand the decision back to the user).
    emit closeSequenceStarted();
    log.Print(LogLevel::kInfo, "Application closing\n");

    // An open still under way is finished first; the engine takes requests in order.
    const OutputState portState = output.State();
    // Only when the strip is to go dark and the port is open or opening; TurnOffAndClose waits at
    // most kTurnOffWait (300 ms) for the black frame.
    if (settings.ws2812.turnOffOnClose && (portState.open || portState.opening)) {
        const Settings::SerialPort& port = settings.serialPort;
        output.TurnOffAndClose(settings.ws2812.ledCount, ComPort::DevicePath(port.name), port.baud,
                               kTurnOffWait);
    }
    // Runs in every case, also after TurnOffAndClose.
    output.Close();
    // The program ends with the main window, even while it was hidden in the tray and other
    // windows (the log) are still open.
    QCoreApplication::quit();
    return true;
}
