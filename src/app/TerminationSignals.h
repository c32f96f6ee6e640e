#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread, so that a logout or a
// kill ends the program through the main window's close sequence. The handler only writes the
// signal number into a pipe (async-signal-safe); the event loop reads it.
// One instance at a time; the previous handlers are restored when it is destroyed, unless the
// program has begun to end (IgnoreFromNowOn).
class TerminationSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignalWatcher(QObject* parent = nullptr);
    ~TerminationSignalWatcher() override;

    // False when the pipe or a handler could not be set up; the signals then keep their
    // default action.
    bool IsInstalled() const { return installed; }

    // The program is ending: the close sequence has begun, and a logout or an impatient user
    // sending the signal again must not kill it halfway or change its exit status. The three
    // signals are ignored from here on, also after this watcher is gone, for the rest of the
    // process.
    void IgnoreFromNowOn();

signals:
    void terminationRequested(int signalNumber);

private:
    void ReadPipe();

    QSocketNotifier* notifier = nullptr;
    bool installed = false;
    bool ignoring = false;
};
