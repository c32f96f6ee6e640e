#pragma once

#include <string>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include "app/StartOptions.h"
#include "settings/UnreadableFile.h"

class Logger;
struct Settings;

class QMessageBox;
class QTimer;
class QWidget;

// The settings file behind the main window: reads the settings from it at creation, saves
// changes while the program runs and once more at the close, and tells the user, without
// blocking, about a file that could not be read or a save that failed.
class SettingsPersistence : public QObject {
    Q_OBJECT
public:
    // The boxes it shows belong to `window`. A port given for this run replaces the stored one
    // in the settings and is never saved in its place.
    SettingsPersistence(QWidget* window, Logger& log, Settings& settings,
                        const StartOptions& options);

    // The settings file a window made with `options` uses.
    static std::string fileFor(const StartOptions& options);

    // Reads the settings, keeping an unreadable file aside; the terminal hears of a problem at
    // once, as the log may reach neither a file nor a window yet.
    void load(ScreenSize screen);
    // Logs what reading the file found, once the log reaches its listeners.
    void logLoadProblem() const;
    // The start-up is over: changes are saved from here on, and an unreadable file is reported
    // in a box.
    void startupFinished();

    // A stored setting changed: saved at once when the last save is 2 s ago or more, else when
    // that time has passed, so that a crash or a kill loses at most the last 2 s of changes.
    void settingsChanged();
    // Saves the settings when they changed since the last save (the save timer's tick).
    void saveIfChanged();
    // The least time between two saves of changes.
    static constexpr int kSaveIntervalMs = 2000;

    // The save of the close sequence; changes are no longer saved after it. False when the
    // close is put off: the save failed and, with `askOnFailure`, the user is offered Retry and
    // Quit; either answer emits closeAgainRequested.
    bool saveAtClose(bool askOnFailure);

    const std::string& fileName() const { return settingsFile; }
    // What reading the settings file found.
    const SettingsLoadReport& loadReport() const { return report; }
    // 1 when the settings could not be saved at the close, else 0: the program's exit status.
    int exitStatus() const { return exitSaveFailed ? 1 : 0; }

signals:
    // The user answered the box after a failed save at the close.
    void closeAgainRequested();

private:
    // Saves the settings (with the stored port in place of one given for this run only) unless
    // the text is `lastSavedText` and `always` is false. False with the reason on failure.
    bool save(bool always, std::string& failure);
    // The document the settings are saved as.
    std::string settingsText() const;
    // Logs a failed save and prints it on stderr.
    void reportSaveFailure(const std::string& failure) const;
    // Offers Retry and Quit after a failed save at the close, without blocking.
    void askAfterFailedSave(const std::string& failure);
    // Tells the user, without blocking, that the settings file was unreadable and kept aside.
    void showLoadReport();

    QWidget* const window;
    Logger& log;
    Settings& settings;
    const std::string settingsFile;
    // A port given for this run only, and the stored name that is saved in its place.
    const std::string portForThisRun;
    std::string storedPortName;
    SettingsLoadReport report;

    QTimer* saveTimer = nullptr;
    QPointer<QMessageBox> msgSettingsNotSaved;
    // Changes are saved from the end of the start-up on, and until the close has saved.
    bool saveChanges = false;
    bool closed = false;
    // The user chose to quit after a failed save; the close then does not save.
    bool quitWithoutSaving = false;
    bool exitSaveFailed = false;
    // The document last saved (or read), to skip saves that would change nothing; and the last
    // failure reported, so that a disk that stays full is not reported every 2 s.
    std::string lastSavedText;
    std::string lastReportedFailure;
    QElapsedTimer sinceLastSave;
};
