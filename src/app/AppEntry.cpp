#include "app/AppEntry.h"

#include <exception>
#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "app/AppForms.h"
#include "app/MainWindow.h"
#include "app/TerminationSignals.h"
#include "app/TrayIcon.h"
#include "log/Log.h"
#include "settings/Settings.h"

namespace {

void ShowException(const QString& message) {
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), message);
}

int RunApplication(QApplication& application) {
    // The platform's sound service is chosen here and handed down to the audio pages.
    const std::unique_ptr<AppForms> forms = CreateAppForms(PlatformAudioBackend());

    // A logout or a kill ends the program like "Exit": the close sequence saves the settings
    // and turns the strip off. quit() also ends a modal dialog's loop and covers a hidden
    // main window, whose closing would not end the loop by itself.
    TerminationSignalWatcher terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignalWatcher::terminationRequested,
                     &application, [&forms] {
                         forms->frmMain->close();
                         QCoreApplication::quit();
                     });

    // Closing the log window while the main window is hidden in the tray must not end the
    // program behind the close sequence's back; the close sequence quits instead.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!appSettings.frmMain.startMinimizedToTray) {
        forms->frmMain->show();
    } else if (!TrayIcon::IsAvailable()) {
        // Nothing else would lead back to a hidden window.
        CLog::Instance().Print("No notification area available, showing the main window\n");
        forms->frmMain->show();
    }
    return application.exec();
}

}  // namespace

int RunPixtrel(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("pixtrel");
    QApplication::setApplicationDisplayName("Pixtrel");
    try {
        RunApplication(application);
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    return 0;
}
