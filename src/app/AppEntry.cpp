#include "app/AppEntry.h"

#include <cstdio>
#include <exception>
#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "app/AppForms.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/ProgramIdentity.h"
#include "app/SettingsPersistence.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "app/TrayIcon.h"
#include "log/Log.h"
#include "settings/Settings.h"

namespace {

void ShowException(const QString& message) {
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), message);
}

int RunApplication(QApplication& application, const StartOptions& options) {
    // A second copy on the same settings would overwrite what the first one saves: it shows
    // the running copy's window instead.
    const std::string settingsFile = SettingsPersistence::fileFor(options);
    SingleInstance instance(settingsFile);
    const SingleInstance::Claim claim = instance.ClaimSettingsFile();
    if (claim == SingleInstance::Claim::kHandedOver) return 0;
    if (claim == SingleInstance::Claim::kNoAnswer) {
        // Two copies on one file would overwrite each other's settings.
        std::fprintf(stderr, "pixtrel: another copy uses %s but does not answer\n",
                     settingsFile.c_str());
        return 1;
    }

    // Made before the forms and so destroyed after them: the threads that print to the log (the
    // output engine's, the audio capture's) have stopped by the time it goes, and the settings
    // outlive every form that reads them.
    Logger log;
    Settings settings;
    // The platform's sound service is chosen here and handed down to the audio pages.
    const std::unique_ptr<AppForms> forms =
        CreateAppForms(log, settings, PlatformAudioBackend(), options);
    if (claim == SingleInstance::Claim::kRunHereUnwatched) {
        log.Print(LogLevel::kWarning, "Cannot watch for a second start: %s\n",
                  instance.ServerName().toLocal8Bit().constData());
    }
    QObject::connect(&instance, &SingleInstance::showRequested, forms->mainWindow.get(),
                     &MainWindow::BringToFront);

    // A logout or a kill ends the program like "Exit": the close sequence saves the settings
    // and turns the strip off. quit() also ends a modal dialog's loop and covers a hidden
    // main window, whose closing would not end the loop by itself.
    TerminationSignalWatcher terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignalWatcher::terminationRequested,
                     &application, [&forms] {
                         forms->mainWindow->close();
                         QCoreApplication::quit();
                     });
    // Once the settings are being saved and the strip turned off, another signal (a second
    // kill, the logout's SIGHUP after its SIGTERM) must neither cut that short nor turn a clean
    // end into "killed"; this holds through the teardown after the event loop, too.
    QObject::connect(forms->mainWindow.get(), &MainWindow::closeSequenceStarted,
                     &terminationSignals, &TerminationSignalWatcher::IgnoreFromNowOn);

    // Closing the log window while the main window is hidden in the tray must not end the
    // program behind the close sequence's back; the close sequence quits instead.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindow& window = *forms->mainWindow;
    if (!options.minimized && !settings.frmMain.startMinimizedToTray) {
        window.show();
    } else if (!TrayIcon::IsAvailable()) {
        // Nothing else would lead back to a hidden window.
        log.Print(LogLevel::kWarning, "No notification area available, showing the main window\n");
        if (options.minimized) {
            window.showMinimized();
        } else {
            window.show();
        }
    }
    const int status = application.exec();
    // Non-zero when the close sequence could not save the settings.
    return status != 0 ? status : window.Persistence().exitStatus();
}

// --help, --version and a command line that cannot be followed are answered without a display.
int AnswerCommandLine(int argc, char** argv, const CommandLine& commandLine,
                      CommandLine::Action action) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("pixtrel");
    const QByteArray text = commandLine.Text(action).toLocal8Bit();
    std::fputs(text.constData(), action == CommandLine::Action::kFail ? stderr : stdout);
    return CommandLine::ExitStatus(action);
}

}  // namespace

int RunPixtrel(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine commandLine;
    const CommandLine::Action action = commandLine.Parse(arguments);
    if (action != CommandLine::Action::kRun) {
        return AnswerCommandLine(argc, argv, commandLine, action);
    }

    QApplication application(argc, argv);
    ApplyProgramIdentity();
    int status = 0;
    try {
        status = RunApplication(application, commandLine.Options());
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    return status;
}
