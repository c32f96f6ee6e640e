// Renders the main window with each of its tabs, the About box, the log window and every page
// of the settings dialog to PNG files for the documentation. Run with QT_QPA_PLATFORM=offscreen and
// XDG_CONFIG_HOME/XDG_STATE_HOME pointing at an empty folder, so that the pictures show the
// defaults.
//   pixtrel_screenshots <output folder>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>

#include "app/AboutBox.h"
#include "app/AppForms.h"
#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "app/PageList.h"
#include "app/ProgramIdentity.h"
#include "app/SettingsDialog.h"
#include "log/Log.h"
#include "settings/Settings.h"

namespace {

// A pseudo-terminal stands in for the adapter, so that the port label shows an opened port.
std::string OpenStandInPort(int& master) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
    const char* slave = ptsname(master);
    return slave != nullptr ? slave : "";
}

QString FileSlug(QString caption) {
    caption = caption.toLower();
    caption.remove('/');
    return caption.simplified().replace(' ', '-');
}

void RunEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Save(QWidget* widget, const QString& path) {
    QApplication::processEvents();
    const bool saved = widget->grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ApplyProgramIdentity();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir outputDir(QString::fromLocal8Bit(argv[1]));
    if (!outputDir.mkpath(".")) return 1;

    int master = -1;
    const std::string port = OpenStandInPort(master);
    // Nobody reads a stand-in port; drain it, or a full buffer would hold up every write.
    std::unique_ptr<QSocketNotifier> drain;
    if (master >= 0) {
        drain = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read);
        QObject::connect(drain.get(), &QSocketNotifier::activated, [master] {
            char buffer[4096];
            while (read(master, buffer, sizeof buffer) > 0) {
            }
        });
    }
    bool ok = true;
    {
        // No settings file exists, so what is set here survives the main window's loading. The
        // audio pages start by themselves, so that their previews show whatever the sound
        // server plays (scripts/screenshots.sh plays noise into a private one).
        Logger log;  // outlives the forms and their threads
        Settings settings;
        if (!port.empty()) settings.serialPort.name = port;
        settings.audioVisualisation.autoStart = true;
        settings.spectrumAnalyzer.autoStart = true;
        settings.ws2812.ledCount = 64;  // eight spectrum bands
        const auto forms = CreateAppForms(log, settings, PlatformAudioBackend());
        forms->mainWindow->show();
        forms->mainWindow->onStartupTimeout();

        auto* pages = forms->mainWindow->findChild<QTabWidget*>("pages");
        for (int index = 0; index < pages->count(); ++index) {
            pages->setCurrentIndex(index);
            RunEventLoopFor(700);  // a few output ticks: the previews draw only when on screen
            const QString name =
                QString("main-%1-%2.png").arg(index + 1).arg(FileSlug(pages->tabText(index)));
            ok = Save(forms->mainWindow.get(), outputDir.filePath(name)) && ok;
        }

        forms->aboutBox->show();
        ok = Save(forms->aboutBox.get(), outputDir.filePath("about.png")) && ok;
        forms->aboutBox->hide();

        forms->logWindow->show();
        forms->logWindow->onUpdateTimeout();
        ok = Save(forms->logWindow.get(), outputDir.filePath("log.png")) && ok;
        forms->logWindow->hide();

        SettingsDialog& dialog = *forms->settingsDialog;
        dialog.target = &settings;
        dialog.show();
        PageList& dialogPages = dialog.Pages();
        for (int index = 0; index < dialogPages.count(); ++index) {
            dialogPages.setCurrentPage(index);
            const QString name = QString("settings-%1-%2.png")
                                     .arg(index + 1)
                                     .arg(FileSlug(dialogPages.caption(index)));
            ok = Save(&dialog, outputDir.filePath(name)) && ok;
        }
        dialog.hide();
        // The close sequence would write a settings file; the pictures need none.
        forms->mainWindow->hide();
    }
    if (master >= 0) close(master);
    return ok ? 0 : 1;
}
