/*
 * Keeps the settings file in step with the live `Settings` from start to close. `load` reads the
 * file, puts a port given for this run in place of the stored one, and records the text it would
 * save. After `startupFinished`, each `settingsChanged` arms a single-shot timer so that saves
 * come at most every `kSaveIntervalMs`. A save writes only when the generated JSON text differs
 * from `lastSavedText`. `saveAtClose` forces a last write; if it fails, it can open a Retry/Quit
 * box whose answer emits `closeAgainRequested`. The `closed` flag stops timer saves once the close
 * has run.
 */
#include "app/SettingsPersistence.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "log/Log.h"
#include "settings/JsonFile.h"
#include "settings/Paths.h"
#include "settings/Settings.h"

// The QObject parent is `window`, so this object and its timer are destroyed with the window;
// `settingsFile` and `portForThisRun` are fixed for the whole run.
SettingsPersistence::SettingsPersistence(QWidget* window, Logger& log, Settings& settings,
                                         const StartOptions& options)
    : QObject(window),
      window(window),
      log(log),
      settings(settings),
      settingsFile(fileFor(options)),
      portForThisRun(options.port) {
    saveTimer = new QTimer(this);
    saveTimer->setObjectName("tmrSettingsSave");
    // Single-shot: only a later `settingsChanged` arms it again, so an idle program never saves.
    saveTimer->setSingleShot(true);
    // A coarse timer may fire 5 % late: past the 2 s a crash may cost.
    saveTimer->setTimerType(Qt::PreciseTimer);
    // Each tick goes through `saveIfChanged`, which reads the settings as they are at that moment,
    // not as they were when the timer was armed.
    connect(saveTimer, &QTimer::timeout, this, &SettingsPersistence::saveIfChanged);
}

// An empty `settingsFile` option falls back to the path built from the executable's base name.
std::string SettingsPersistence::fileFor(const StartOptions& options) {
    return options.settingsFile.empty() ? SettingsFilePath(ExecutableBaseName())
                                        : options.settingsFile;
}

// The order matters: the port is swapped in after reading, and `lastSavedText` is taken after the
// swap. `settingsText` writes the stored name back, so the first tick after start writes nothing
// when nothing else changed.
void SettingsPersistence::load(ScreenSize screen) {
    report = ReadSettingsKeepingUnreadable(settings, settingsFile, std::time(nullptr), screen);
    if (!portForThisRun.empty()) {
        // Keeps the file's port name so that `settingsText` can save it in place of the one for
        // this run.
        storedPortName = settings.serialPort.name;
        settings.serialPort.name = portForThisRun;
    }
    lastSavedText = settingsText();
    if (const std::string message = report.Message(settingsFile); !message.empty()) {
        std::fprintf(stderr, "pixtrel: %s\n", message.c_str());
    }
}

// Gives the same message `load` printed on stderr, now through the log.
void SettingsPersistence::logLoadProblem() const {
    if (const std::string message = report.Message(settingsFile); !message.empty()) {
        log.Print(LogLevel::kWarning, "%s\n", message.c_str());
    }
}

void SettingsPersistence::startupFinished() {
    // Until this is set, `settingsChanged` returns at once, so changes made while starting up are
    // not saved on their own.
    saveChanges = true;
    showLoadReport();
}

void SettingsPersistence::showLoadReport() {
    // A box is shown only when the file was kept aside or must not be saved over; a clean read
    // shows nothing.
    if (!report.KeptAside() && !report.MustNotSaveOver()) return;
    const QString file = QString::fromStdString(settingsFile);
    const QString problem = QString::fromStdString(report.problem);
    QString text;
    if (report.KeptAside()) {
        text = QString(
                   "The settings file %1 could not be used (%2).\n\nIt has been kept as %3; "
                   "the program starts with %4.")
                   .arg(file, problem, QString::fromStdString(report.keptAs),
                        report.status == kLoadFromBackup ? "the settings of its backup"
                                                         : "default settings");
    } else {
        text = QString(
                   "The settings file %1 could not be used (%2), and it cannot be kept "
                   "aside (%3).\n\nThe program starts with default settings and will not "
                   "save over the file.")
                   .arg(file, problem, QString::fromStdString(report.keepFailure));
    }
    // Not modal: a start from the autostart entry or a test must not wait for an answer.
    auto* box = new QMessageBox(QMessageBox::Warning, "Pixtrel", text, QMessageBox::Ok, window);
    box->setObjectName("msgSettingsFileKeptAside");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void SettingsPersistence::settingsChanged() {
    // An armed timer already covers this change, because the tick reads the current settings.
    if (!saveChanges || closed || saveTimer->isActive()) return;
    // Delay is 2000 minus the time since the last save, at least 0. Last save 500 ms ago gives
    // 1500 ms; 5 s ago gives max(0, -3000) = 0; never saved counts as 2000 ms, which also gives 0.
    const qint64 since = sinceLastSave.isValid() ? sinceLastSave.elapsed() : kSaveIntervalMs;
    saveTimer->start(static_cast<int>(std::max<qint64>(0, kSaveIntervalMs - since)));
}

void SettingsPersistence::saveIfChanged() {
    // `saveIfChanged` is public; when it is called directly, this drops a pending tick that would
    // save again.
    saveTimer->stop();
    if (closed) return;
    std::string failure;
    if (!save(false, failure)) {
        // A failure is reported only when its text differs from the last one. A success clears the
        // remembered failure, so the same failure coming back later is reported again.
        if (failure != lastReportedFailure) reportSaveFailure(failure);
        lastReportedFailure = failure;
    } else {
        lastReportedFailure.clear();
    }
}

std::string SettingsPersistence::settingsText() const {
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

bool SettingsPersistence::save(bool always, std::string& failure) {
    // The clock restarts on every attempt, even a skipped or failed one, so retries after a
    // failure are also spaced 2 s apart.
    sinceLastSave.start();
    if (report.MustNotSaveOver()) {
        failure = "the unreadable settings file could not be kept aside (" + report.keepFailure +
                  "), so it is not saved over";
        return false;
    }
    const std::string text = settingsText();
    // The close passes `always` = true and writes even when the text is unchanged.
    if (!always && text == lastSavedText) return true;
    if (SaveFileSafely(settingsFile, text, &failure) != kSaveOk) return false;
    // Updated only after a successful write, so a failed save is tried again on the next change.
    lastSavedText = text;
    return true;
}

void SettingsPersistence::reportSaveFailure(const std::string& failure) const {
    log.Print(LogLevel::kError, "Cannot save settings file %s: %s\n", settingsFile.c_str(),
              failure.c_str());
    std::fprintf(stderr, "pixtrel: cannot save settings file %s: %s\n", settingsFile.c_str(),
                 failure.c_str());
}

bool SettingsPersistence::saveAtClose(bool askOnFailure) {
    // Set first so that a tick or a change arriving during the save does nothing.
    closed = true;
    saveTimer->stop();
    if (!quitWithoutSaving) {
        std::string failure;
        // This flag becomes `exitStatus`. It stays true when the user then picks Quit, because
        // that later call skips the save.
        exitSaveFailed = !save(true, failure);
        if (exitSaveFailed) {
            reportSaveFailure(failure);
            if (askOnFailure) {
                // While the box is open, the close is off, so timer saves go on as usual.
                closed = false;
                askAfterFailedSave(failure);
                return false;
            }
        }
    }
    // A question left open is answered by this close.
    if (msgSettingsNotSaved != nullptr) msgSettingsNotSaved->deleteLater();
    return true;
}

void SettingsPersistence::askAfterFailedSave(const std::string& failure) {
    // A Retry that fails again replaces the old box rather than stacking a second one.
    if (msgSettingsNotSaved != nullptr) msgSettingsNotSaved->deleteLater();
    auto* box = new QMessageBox(
        QMessageBox::Warning, "Pixtrel",
        QString("The settings could not be saved to %1:\n%2\n\nRetry "
                "after making room or fixing the folder, or quit and "
                "lose the changes of this session.")
            .arg(QString::fromStdString(settingsFile), QString::fromStdString(failure)),
        QMessageBox::NoButton, window);
    box->setObjectName("msgSettingsNotSaved");
    QPushButton* retry = box->addButton("Retry", QMessageBox::AcceptRole);
    retry->setObjectName("btnRetrySave");
    QPushButton* quit = box->addButton("Quit", QMessageBox::DestructiveRole);
    quit->setObjectName("btnQuitWithoutSaving");
    box->setDefaultButton(retry);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, quit](QAbstractButton* button) {
        // Retry sets this to false, so the next `saveAtClose` tries the save again; Quit makes it
        // skip the save.
        quitWithoutSaving = button == quit;
        // After the box has gone: its own click handling is still on the stack.
        QTimer::singleShot(0, this, &SettingsPersistence::closeAgainRequested);
    });
    // Opened, not executed: the event loop keeps running (timers, a termination signal).
    msgSettingsNotSaved = box;
    box->open();
}
