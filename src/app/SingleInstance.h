#pragma once

#include <string>

#include <QLocalServer>
#include <QObject>
#include <QString>

// One running copy per settings file. A later start with the same file finds the running copy
// through a local socket named after the file's path, asks it to show its window and exits;
// a start with another settings file runs beside it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const std::string& settingsFile);

    // True when a copy for the same settings file runs and has been asked to show itself.
    bool HandOverToRunningCopy();
    // Takes the name for this copy; a socket left by a copy that crashed is replaced.
    bool Listen();

    const QString& ServerName() const { return name; }

signals:
    void showRequested();

private:
    void ReadRequests();

    QString name;
    QLocalServer server;
};
