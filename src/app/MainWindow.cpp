#include "app/MainWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AboutBox.h"
#include "app/LogWindow.h"
#include "app/MonitorPlacement.h"
#include "app/PowerSettings.h"
#include "app/SettingsDialog.h"
#include "app/TrayIcon.h"
#include "ledout/ComPort.h"
#include "ledout/OutputEngine.h"
#include "ledout/PowerLimiter.h"
#include "log/Log.h"
#include "settings/JsonFile.h"
#include "settings/Paths.h"
#include "settings/Settings.h"
#include "shell/LedPage.h"
#include "shell/PageHost.h"

namespace {

constexpr int kSerialReinitIntervalMs = 2000;
constexpr int kStartupDelayMs = 100;
constexpr int kPortRateIntervalMs = 1000;
// The black frame at exit may take this long to leave; a stalled adapter must not hold up
// the end of the program.
constexpr auto kTurnOffWait = std::chrono::milliseconds(300);

ScreenSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    return {screen->geometry().width(), screen->geometry().height()};
}

QString Format(const char* format, const std::string& name) {
    return QString::asprintf(format, name.c_str());
}

// "ttyUSB0 opened, 2000000 bps, 92 fps": the rate asked for, the one the device reports when it
// differs, and the frames that left the wire over the last moments while frames flow.
QString PortOpenedText(const std::string& name, const OutputState& state) {
    QString text =
        QString::asprintf("%s opened, %u bps", name.c_str(), static_cast<unsigned>(state.baud));
    if (state.deviceBaud > 0 && state.deviceBaud != state.baud) {
        text += QString::asprintf(" (device runs at %d bps)", state.deviceBaud);
    }
    if (state.wireFps > 0) text += QString::asprintf(", %.0f fps", state.wireFps);
    return text;
}

QString PortFailedText(const std::string& name, const OutputState& state) {
    QString text = Format("Failed to open %s", name);
    if (!state.openFailure.empty()) text += ": " + QString::fromStdString(state.openFailure);
    return text;
}

}  // namespace

MainWindow::MainWindow(Settings& settings, OutputEngine& output, AudioBackend audio,
                       const StartOptions& options, QWidget* parent)
    : QMainWindow(parent),
      settings(settings),
      output(output),
      audio(audio),
      settingsFile(SettingsFileFor(options)),
      portForThisRun(options.port) {
    CreateComponents();
    CreateMenus();
    CreateTrayIcon();
    LoadSettings();
}

std::string MainWindow::SettingsFileFor(const StartOptions& options) {
    return options.settingsFile.empty() ? SettingsFilePath(ExecutableBaseName())
                                        : options.settingsFile;
}

void MainWindow::CreateTrayIcon() {
    trayIcon = new TrayIcon(this);
    trayIcon->onLeftButtonDown = [this](TrayIcon*) { ToggleVisibility(); };
    trayIcon->SetPopupMenu(trayMenu);
    trayIcon->SetIcon(windowIcon());  // an empty picture gets a drawn stand-in
    trayIcon->SetHint("Pixtrel");
    trayIcon->SetVisible(true);
}

MainWindow::~MainWindow() {
    Logger::Release();
}

void MainWindow::AttachForms(SettingsDialog* settingsDialog, AboutBox* about, LogWindow* log) {
    settingsDialog = settingsDialog;
    aboutBox = about;
    logWindow = log;
}

void MainWindow::CreateComponents() {
    setObjectName("frmMain");
    setWindowTitle("Pixtrel");
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(11);
    setFont(tahoma);
    resize(584, 354);
    setMinimumSize(592, 400);

    auto* client = new QWidget(this);
    client->setObjectName("client");
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    topPanel = new QWidget(client);
    topPanel->setObjectName("pnlTop");
    topPanel->setFixedHeight(41);
    auto* topLayout = new QHBoxLayout(topPanel);
    topLayout->setContentsMargins(8, 6, 8, 6);
    topLayout->setSpacing(12);

    serialOpenButton = new QPushButton("COMx (re)init", topPanel);
    serialOpenButton->setObjectName("btnSerialOpen");
    connect(serialOpenButton, &QPushButton::clicked, this, [this] { OpenSerialPort(); });
    topLayout->addWidget(serialOpenButton);

    serialPortStateLabel = new QLabel(serialPortStateText, topPanel);
    serialPortStateLabel->setObjectName("lblSerialPortState");
    QFont stateFont("Tahoma");
    stateFont.setPixelSize(16);
    stateFont.setBold(true);
    serialPortStateLabel->setFont(stateFont);
    normalLabelPalette = serialPortStateLabel->palette();
    failedLabelPalette = normalLabelPalette;
    failedLabelPalette.setColor(QPalette::WindowText, Qt::red);
    topLayout->addWidget(serialPortStateLabel, 1);
    clientLayout->addWidget(topPanel);

    pages = new QTabWidget(client);
    pages->setObjectName("pages");
    clientLayout->addWidget(pages, 1);
    setCentralWidget(client);

    statusBar()->setObjectName("StatusBar");
    statusBar()->setSizeGripEnabled(true);
    pageHost = std::make_unique<PageHost>(pages, statusBar(), settings, output, audio);
    pageHost->onPowerNotice = [this](const PowerLimitNotice& notice) { ShowPowerNotice(notice); };
    pageHost->onOutputChanged = [this] { OutputChanged(); };
    shownOpenAttempts = output.State().openAttempts;

    portRateTimer = new QTimer(this);
    portRateTimer->setObjectName("tmrPortRate");
    portRateTimer->setInterval(kPortRateIntervalMs);
    connect(portRateTimer, &QTimer::timeout, this, &MainWindow::RefreshPortRate);
    portRateTimer->start();

    serialReinitTimer = new QTimer(this);
    serialReinitTimer->setObjectName("tmrSerialReinit");
    serialReinitTimer->setInterval(kSerialReinitIntervalMs);
    connect(serialReinitTimer, &QTimer::timeout, this, &MainWindow::onSerialReinitTimeout);
    serialReinitTimer->start();

    startupTimer = new QTimer(this);
    startupTimer->setObjectName("tmrStartup");
    startupTimer->setInterval(kStartupDelayMs);
    startupTimer->setSingleShot(true);
    connect(startupTimer, &QTimer::timeout, this, &MainWindow::onStartupTimeout);
    startupTimer->start();

    settingsSaveTimer = new QTimer(this);
    settingsSaveTimer->setObjectName("tmrSettingsSave");
    settingsSaveTimer->setSingleShot(true);
    // A coarse timer may fire 5 % late: past the 2 s a crash may cost.
    settingsSaveTimer->setTimerType(Qt::PreciseTimer);
    connect(settingsSaveTimer, &QTimer::timeout, this, &MainWindow::onSettingsSaveTimeout);
    pageHost->SetSettingsChangedHandler([this] { SettingsChanged(); });
}

void MainWindow::CreateMenus() {
    // The commands live in one list, as the menus only show them.
    auto* actionList = new QObject(this);
    actionList->setObjectName("ActionList");

    showAboutAction = new QAction("About", actionList);
    showAboutAction->setObjectName("actShowAbout");
    connect(showAboutAction, &QAction::triggered, this, [this] { ShowAboutBox(); });

    showSettingsAction = new QAction("Settings", actionList);
    showSettingsAction->setObjectName("actShowSettings");
    connect(showSettingsAction, &QAction::triggered, this, [this] { ShowSettingsDialog(); });
    showLogAction = new QAction("Log", actionList);
    showLogAction->setObjectName("actShowLog");
    connect(showLogAction, &QAction::triggered, this, [this] {
        if (logWindow != nullptr) logWindow->ShowAndRaise();
    });

    exitAction = new QAction(QIcon::fromTheme("application-exit"), "E&xit", actionList);
    exitAction->setObjectName("exitAction");
    exitAction->setToolTip("Exit");
    exitAction->setStatusTip("Quits the application");
    connect(exitAction, &QAction::triggered, this, &MainWindow::UserClose);

    QMenuBar* mainMenu = menuBar();
    mainMenu->setObjectName("MainMenu");

    QMenu* fileMenu = mainMenu->addMenu("File");
    fileMenu->setObjectName("miFile");
    minimizeToTrayAction = fileMenu->addAction("Minimize to tray");
    minimizeToTrayAction->setObjectName("miMinimizeTray");
    connect(minimizeToTrayAction, &QAction::triggered, this,
            [this] { onMinimizeToTrayTriggered(); });
    fileMenu->addAction(exitAction);

    QMenu* viewMenu = mainMenu->addMenu("View");
    viewMenu->setObjectName("miView");
    viewMenu->addAction(showLogAction);

    QMenu* settingsMenu = mainMenu->addMenu("Configuration");
    settingsMenu->setObjectName("miSettings");
    settingsMenu->addAction(showSettingsAction);

    QMenu* helpMenu = mainMenu->addMenu("Help");
    helpMenu->setObjectName("miHelp");
    helpMenu->addAction(showAboutAction);

    // The tray icon's menu.
    trayMenu = new QMenu(this);
    trayMenu->setObjectName("trayMenu");
    QAction* trayShowAction = trayMenu->addAction("Show");
    trayShowAction->setObjectName("miTrayShow");
    connect(trayShowAction, &QAction::triggered, this, [this] { onTrayShowTriggered(); });
    trayMenu->setDefaultAction(trayShowAction);
    QAction* trayExitAction = trayMenu->addAction("Exit");
    trayExitAction->setObjectName("miTrayExit");
    connect(trayExitAction, &QAction::triggered, this, &MainWindow::UserClose);
}

void MainWindow::LoadSettings() {
    // The settings clamp the window size to the screen, so they must know it before reading.
    SetScreenSizeFunction(&PrimaryScreenSize);
    loadReport = ReadSettingsKeepingUnreadable(settings, settingsFile);
    if (!portForThisRun.empty()) {
        storedPortName = settings.serialPort.name;
        settings.serialPort.name = portForThisRun;
    }
    lastSavedText = SettingsText();
    // The log may not reach a file or a window yet; the terminal hears of it at once.
    if (const std::string message = loadReport.Message(settingsFile); !message.empty()) {
        std::fprintf(stderr, "pixtrel: %s\n", message.c_str());
    }

    const Settings::FrmMain& window = settings.frmMain;
    resize(window.width, window.height);
    move(window.positionX, window.positionY);
    setWindowFlag(Qt::WindowStaysOnTopHint, window.alwaysOnTop);
    if (window.maximized) setWindowState(windowState() | Qt::WindowMaximized);

    ApplyLogSettings();
    ApplyPowerSettings();

    serialOpenButton->setText(Format("%s (re)open", settings.serialPort.name));
}

void MainWindow::ApplyPowerSettings() {
    pageHost->Power().SetConf(PowerLimitConfOf(settings.ws2812));
}

void MainWindow::ApplyLogSettings() {
    const LogConf& logging = settings.logging;
    Logger& log = Logger::Instance();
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

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only when the program shows the window, not when the window system restores it.
    if (!event->spontaneous()) EnsureOnScreen();
    RememberShownInNormalState();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    RememberShownInNormalState();
}

void MainWindow::RememberShownInNormalState() {
    const Qt::WindowStates special =
        Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    if (isVisible() && (windowState() & special) == 0) shownInNormalState = true;
}

void MainWindow::EnsureOnScreen() {
    std::vector<QRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        monitors.push_back(screen->availableGeometry());
    }
    const QRect frame = frameGeometry();
    const std::optional<QPoint> newPosition =
        PlaceOnFirstMonitorIfLost(frame.left(), frame.top(), frame.width(), monitors);
    if (!newPosition) return;
    Logger::Instance().Print("Moving main window to first monitor\n");
    move(*newPosition);
}

void MainWindow::onStartupTimeout() {
    startupTimer->stop();
    // Lines logged before this point reach only the log file.
    if (logWindow != nullptr) {
        logWindow->SetMaxLines(settings.logging.maxUiLogLines);
        logWindow->AttachToLog();
    }
    if (const std::string message = loadReport.Message(settingsFile); !message.empty()) {
        Logger::Instance().Print("%s\n", message.c_str());
    }

    const int activeTab = settings.frmMain.activeTabIndex;
    if (activeTab >= 0 && activeTab < pages->count()) pages->setCurrentIndex(activeTab);
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        settings.frmMain.activeTabIndex = index;
        SettingsChanged();
    });

    if (settings.serialPort.openAtStartup) OpenSerialPort();

    for (LedPage* page : Pages()) page->StartIfSetToStartByItself();

    UpdateLedCount();

    if (logWindow != nullptr && settings.logging.showWindowAtStartup) logWindow->show();

    Logger::Instance().Print("Application started\n");
    saveChanges = true;
    ShowLoadReport();
}

void MainWindow::ShowLoadReport() {
    if (!loadReport.KeptAside() && !loadReport.MustNotSaveOver()) return;
    const QString file = QString::fromStdString(settingsFile);
    const QString problem = QString::fromStdString(loadReport.problem);
    QString text;
    if (loadReport.KeptAside()) {
        text = QString(
                   "The settings file %1 could not be used (%2).\n\nIt has been kept as %3; "
                   "the program starts with %4.")
                   .arg(file, problem, QString::fromStdString(loadReport.keptAs),
                        loadReport.status == kLoadFromBackup ? "the settings of its backup"
                                                             : "default settings");
    } else {
        text = QString(
                   "The settings file %1 could not be used (%2), and it cannot be kept "
                   "aside (%3).\n\nThe program starts with default settings and will not "
                   "save over the file.")
                   .arg(file, problem, QString::fromStdString(loadReport.keepFailure));
    }
    // Not modal: a start from the autostart entry or a test must not wait for an answer.
    auto* box = new QMessageBox(QMessageBox::Warning, "Pixtrel", text, QMessageBox::Ok, this);
    box->setObjectName("msgSettingsFileKeptAside");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void MainWindow::SettingsChanged() {
    if (!saveChanges || closeSequenceDone || settingsSaveTimer->isActive()) return;
    const qint64 since =
        sinceLastSave.isValid() ? sinceLastSave.elapsed() : kSettingsSaveIntervalMs;
    settingsSaveTimer->start(
        static_cast<int>(std::max<qint64>(0, kSettingsSaveIntervalMs - since)));
}

void MainWindow::onSettingsSaveTimeout() {
    settingsSaveTimer->stop();
    if (closeSequenceDone) return;
    std::string failure;
    if (!SaveSettings(false, failure)) {
        if (failure != lastReportedFailure) ReportSaveFailure(failure);
        lastReportedFailure = failure;
    } else {
        lastReportedFailure.clear();
    }
}

std::string MainWindow::SettingsText() const {
    Json::Value root;
    if (!portForThisRun.empty() && settings.serialPort.name == portForThisRun) {
        // The port from the command line was for this run; one chosen in the dialog is kept.
        Settings stored = settings;
        stored.serialPort.name = storedPortName;
        stored.ToJson(root);
    } else {
        settings.ToJson(root);
    }
    return StyledJsonText(root);
}

bool MainWindow::SaveSettings(bool always, std::string& failure) {
    sinceLastSave.start();
    if (loadReport.MustNotSaveOver()) {
        failure = "the unreadable settings file could not be kept aside (" +
                  loadReport.keepFailure + "), so it is not saved over";
        return false;
    }
    const std::string text = SettingsText();
    if (!always && text == lastSavedText) return true;
    if (SaveFileSafely(settingsFile, text, &failure) != kSaveOk) return false;
    lastSavedText = text;
    return true;
}

void MainWindow::ReportSaveFailure(const std::string& failure) {
    Logger::Instance().Print("Cannot save settings file %s: %s\n", settingsFile.c_str(),
                             failure.c_str());
    std::fprintf(stderr, "pixtrel: cannot save settings file %s: %s\n", settingsFile.c_str(),
                 failure.c_str());
}

void MainWindow::OpenSerialPort() {
    serialOpenAttempted = true;
    const Settings::SerialPort& port = settings.serialPort;
    OutputEngine::Pacing pacing;
    pacing.latchGap = std::chrono::microseconds(settings.ws2812.latchGapUs);
    output.SetPacing(pacing);
    output.Open(ComPort::DevicePath(port.name), port.baud, settings.ws2812.ledCount);
}

void MainWindow::OutputChanged() {
    const OutputState state = output.State();
    if (state.openAttempts == shownOpenAttempts) return;
    shownOpenAttempts = state.openAttempts;
    const std::string& name = settings.serialPort.name;
    if (state.lastOpen == LedResult::kOk) {
        ShowSerialPortState(PortOpenedText(name, state), false);
    } else {
        ShowSerialPortState(PortFailedText(name, state), true);
    }
}

void MainWindow::RefreshPortRate() {
    const OutputState state = output.State();
    if (!state.open || serialPortStateFailed || powerNoticeShown) return;
    const QString text = PortOpenedText(settings.serialPort.name, state);
    if (text != serialPortStateText) ShowSerialPortState(text, false);
}

void MainWindow::ShowSerialPortState(const QString& text, bool failed) {
    serialPortStateText = text;
    serialPortStateFailed = failed;
    serialPortStateLabel->setText(text);
    serialPortStateLabel->setPalette(failed ? failedLabelPalette : normalLabelPalette);
}

void MainWindow::ShowPowerNotice(const PowerLimitNotice& notice) {
    switch (notice.label) {
        case PowerLimitNotice::Label::kShow:
            powerNoticeShown = true;
            serialPortStateLabel->setText(QString::fromStdString(notice.text));
            serialPortStateLabel->setPalette(normalLabelPalette);
            break;
        case PowerLimitNotice::Label::kRestore:
            powerNoticeShown = false;
            ShowSerialPortState(serialPortStateText, serialPortStateFailed);
            break;
        case PowerLimitNotice::Label::kKeep:
            break;
    }
}

void MainWindow::onSerialReinitTimeout() {
    if (!serialOpenAttempted || !settings.serialPort.autoReinit) return;
    const OutputState state = output.State();
    if (!state.open && !state.opening) OpenSerialPort();
}

std::vector<LedPage*> MainWindow::Pages() const {
    std::vector<LedPage*> docked;
    for (QWidget* form : pageHost->Tabs().Forms()) {
        if (auto* page = qobject_cast<LedPage*>(form)) docked.push_back(page);
    }
    return docked;
}

void MainWindow::UpdateLedCount() {
    for (LedPage* page : Pages()) page->SetLedCount(settings.ws2812.ledCount);
}

void MainWindow::ShowSettingsDialog() {
    if (settingsDialog == nullptr) return;
    const std::string previousPortName = settings.serialPort.name;
    const int previousBaud = settings.serialPort.baud;

    // Whatever the dialog's outcome, the steps below apply what the settings hold now.
    settingsDialog->target = &settings;
    settingsDialog->lastFrameLoad = pageHost->Power().LastLoad();
    const bool applied = settingsDialog->exec() == QDialog::Accepted;

    const bool onTop = settings.frmMain.alwaysOnTop;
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
    if (serialOpenAttempted && (settings.serialPort.name != previousPortName ||
                                settings.serialPort.baud != previousBaud)) {
        OpenSerialPort();
    }
    UpdateLedCount();
    if (applied) SettingsChanged();
}

void MainWindow::ToggleVisibility() {
    setVisible(!isVisible());
    if (!isVisible()) return;
    RestoreToFront();
    EnsureOnScreen();
}

void MainWindow::RestoreToFront() {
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
    if (!isVisible()) ToggleVisibility();
}

void MainWindow::BringToFront() {
    Logger::Instance().Print("Started again: showing the main window\n");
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
    closeSequenceDone = true;
    settingsSaveTimer->stop();

    StoreWindowGeometry();
    if (logWindow != nullptr) {
        settings.logging.windowWidth = static_cast<unsigned>(logWindow->width());
        settings.logging.windowHeight = static_cast<unsigned>(logWindow->height());
    }
    settings.frmMain.activeTabIndex = pages->currentIndex();

    if (!quitWithoutSaving) {
        std::string failure;
        exitSaveFailed = !SaveSettings(true, failure);
        if (exitSaveFailed) {
            ReportSaveFailure(failure);
            if (askOnSaveFailure) {
                closeSequenceDone = false;
                AskAfterFailedSave(failure);
                return false;
            }
        }
    }
    // A question left open is answered by this close.
    if (msgSettingsNotSaved != nullptr) msgSettingsNotSaved->deleteLater();
    // From here on the program ends whatever happens (before this point a failed save may
    // still hand the decision back to the user).
    emit closeSequenceStarted();
    Logger::Instance().Print("Application closing\n");

    // An open still under way is finished first; the engine takes requests in order.
    const OutputState portState = output.State();
    if (settings.ws2812.turnOffOnClose && (portState.open || portState.opening)) {
        const Settings::SerialPort& port = settings.serialPort;
        output.TurnOffAndClose(settings.ws2812.ledCount, ComPort::DevicePath(port.name), port.baud,
                               kTurnOffWait);
    }
    output.Close();
    // The program ends with the main window, even while it was hidden in the tray and other
    // windows (the log) are still open.
    QCoreApplication::quit();
    return true;
}

void MainWindow::AskAfterFailedSave(const std::string& failure) {
    if (msgSettingsNotSaved != nullptr) msgSettingsNotSaved->deleteLater();
    auto* box = new QMessageBox(
        QMessageBox::Warning, "Pixtrel",
        QString("The settings could not be saved to %1:\n%2\n\nRetry "
                "after making room or fixing the folder, or quit and "
                "lose the changes of this session.")
            .arg(QString::fromStdString(settingsFile), QString::fromStdString(failure)),
        QMessageBox::NoButton, this);
    box->setObjectName("msgSettingsNotSaved");
    QPushButton* retry = box->addButton("Retry", QMessageBox::AcceptRole);
    retry->setObjectName("btnRetrySave");
    QPushButton* quit = box->addButton("Quit", QMessageBox::DestructiveRole);
    quit->setObjectName("btnQuitWithoutSaving");
    box->setDefaultButton(retry);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, quit](QAbstractButton* button) {
        quitWithoutSaving = button == quit;
        // After the dialog has gone: its own click handling is still on the stack.
        QTimer::singleShot(0, this, &MainWindow::UserClose);
    });
    // Opened, not executed: the event loop keeps running (timers, a termination signal).
    msgSettingsNotSaved = box;
    box->open();
}

void MainWindow::StoreWindowGeometry() {
    Settings::FrmMain& window = settings.frmMain;
    window.maximized = isMaximized();
    if (!window.maximized) {
        window.width = width();
        window.height = height();
        window.positionY = y();
        window.positionX = x();
        return;
    }
    // The geometry of the normal window, so that un-maximizing at the next start puts it where
    // the user last had it. normalGeometry() is the client area of a window that was shown in
    // its normal state, or the frame position given to move() if it never was; the stored
    // position is the frame's, as move() takes it.
    const QRect normal = normalGeometry();
    if (!normal.isValid()) return;
    const QPoint frameOffset = shownInNormalState ? geometry().topLeft() - pos() : QPoint();
    window.width = normal.width();
    window.height = normal.height();
    window.positionY = normal.top() - frameOffset.y();
    window.positionX = normal.left() - frameOffset.x();
}
