/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal through a self-pipe. The handler writes the
 * signal number as one byte, and a socket notifier on the read end emits terminationRequested from
 * the event loop. The pipe and the saved previous handlers are file-level state, so only the first
 * watcher installs them. Its destructor restores those handlers unless IgnoreFromNowOn has set
 * them to ignore, then closes the pipe.
 */
#include "app/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include <QSocketNotifier>

namespace {

constexpr std::array<int, 3> kTerminationSignals{SIGTERM, SIGINT, SIGHUP};

int pipeFds[2] = {-1, -1};
struct sigaction previousActions[kTerminationSignals.size()];

void OnTerminationSignal(int signalNumber) {
    // write may change errno. Restoring it leaves the interrupted code's errno as it was.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up; the byte can be dropped.
    [[maybe_unused]] const ssize_t written = write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

void ReadPipe(TerminationSignalWatcher& watcher) {
    unsigned char bytes[16];
    ssize_t got;
    // The read end is non-blocking, so the loop drains every pending byte and then stops instead
    // of waiting.
    while ((got = read(pipeFds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < got; ++i) emit watcher.terminationRequested(bytes[i]);
    }
}

void ClosePipe() {
    for (int& fd : pipeFds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace

TerminationSignalWatcher::TerminationSignalWatcher(QObject* parent) : QObject(parent) {
    // A later watcher stays uninstalled and never emits.
    if (pipeFds[0] >= 0) return;  // another watcher owns the handlers
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { ReadPipe(*this); });
    hook = notifier;

    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
        sigaction(kTerminationSignals[i], &action, &previousActions[i]);
    }
    installed = true;
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
    if (!installed) return;
    if (!ignoring) {
        for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
            sigaction(kTerminationSignals[i], &previousActions[i], nullptr);
        }
    }
    delete hook;
    ClosePipe();
}

void TerminationSignalWatcher::IgnoreFromNowOn() {
    ignoring = true;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signalNumber : kTerminationSignals) sigaction(signalNumber, &ignore, nullptr);
}
