#pragma once

#include <QObject>

// Turns the system's request to end the program into a Qt signal on the GUI thread, so that a
// logout or a kill ends the program through the main window's close sequence.
// On Linux: SIGTERM, SIGINT and SIGHUP. The handler only writes the signal number into a pipe
// (async-signal-safe); the event loop reads it. The previous handlers are restored when the
// watcher is destroyed, unless the program has begun to end (IgnoreFromNowOn).
// On Windows: the end of the session (WM_ENDSESSION), reported with signal number 0 to a hidden
// top-level window of the watcher's own; Windows ends the process once that message has been
// answered, so the close sequence runs before the answer.
// One instance at a time.
class TerminationSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignalWatcher(QObject* parent = nullptr);
    ~TerminationSignalWatcher() override;

    // False when the pipe or a handler could not be set up; the signals then keep their
    // default action.
    bool IsInstalled() const { return installed; }

    // The program is ending: the close sequence has begun, and a logout or an impatient user
    // sending the signal again must not kill it halfway or change its exit status. The
    // requests are ignored from here on, also after this watcher is gone, for the rest of the
    // process.
    void IgnoreFromNowOn();
    bool IsIgnoring() const { return ignoring; }

signals:
    void terminationRequested(int signalNumber);

private:
    // The platform's way in: the notifier on the signal pipe, or the hidden window.
    QObject* hook = nullptr;
    bool installed = false;
    bool ignoring = false;
};
