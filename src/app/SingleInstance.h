#pragma once

#include <string>

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

// One running copy per settings file. A later start with the same file finds the running copy
// through a local socket named after the file's path, asks it to show its window and exits;
// a start with another settings file runs beside it. A lock file beside the socket decides
// between copies started in the same instant, before either listens.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const std::string& settingsFile);

    enum class Claim {
        kRunHere,           // this is the one copy for the settings file
        kRunHereUnwatched,  // as above, but a second start cannot reach it
        kHandedOver,        // a running copy was asked to show itself; this one ends
        kNoAnswer,          // a copy holds the settings file but does not answer
    };
    // Decides whether this start runs. Waits up to a few seconds for a copy that is still
    // starting to answer.
    Claim ClaimSettingsFile();

    // True when a copy for the same settings file runs and has been asked to show itself.
    bool HandOverToRunningCopy();

    const QString& ServerName() const { return name; }

signals:
    void showRequested();

private:
    // Takes the name for this copy; a socket left by a copy that crashed is replaced.
    bool Listen();
    void ReadRequests();

    QString name;
    QLocalServer server;
    QLockFile lock;
};
