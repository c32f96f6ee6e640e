#include "app/SingleInstance.h"

#include <chrono>
#include <thread>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>

namespace {

constexpr int kHandOverTimeoutMs = 2000;
// How long a start waits for a copy that holds the lock but does not listen yet.
constexpr int kWaitForStartingCopyMs = 10000;
const QByteArray kShowRequest = "show\n";

// A hash keeps the name short and free of the path's slashes, whatever the path holds.
QString NameFor(const std::string& settingsFile) {
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(settingsFile),
                                                     QCryptographicHash::Sha256);
    return "pixtrel-" + QString::fromLatin1(hash.toHex().left(32));
}

}  // namespace

// The lock sits in the same folder as the socket (Qt puts local sockets in the temporary
// folder); a lock left by a copy that crashed is taken over, since its process is gone.
SingleInstance::SingleInstance(const std::string& settingsFile)
    : name(NameFor(settingsFile)), lock(QDir::temp().filePath(name + ".lock")) {
    // A running copy keeps its lock however long it runs; only a dead holder's lock is stale.
    lock.setStaleLockTime(0);
    connect(&server, &QLocalServer::newConnection, this, &SingleInstance::ReadRequests);
}

SingleInstance::Claim SingleInstance::ClaimSettingsFile() {
    if (HandOverToRunningCopy()) return Claim::kHandedOver;
    const QDeadlineTimer deadline(kWaitForStartingCopyMs);
    for (;;) {
        // A lock that cannot be made at all (no temporary folder to write) guards nothing;
        // the socket alone still finds a running copy.
        if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError) {
            return Listen() ? Claim::kRunHere : Claim::kRunHereUnwatched;
        }
        // Another copy holds the lock: it listens once it has started.
        if (HandOverToRunningCopy()) return Claim::kHandedOver;
        if (deadline.hasExpired()) return Claim::kNoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool SingleInstance::HandOverToRunningCopy() {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kHandOverTimeoutMs)) return false;
    socket.write(kShowRequest);
    const bool sent = socket.waitForBytesWritten(kHandOverTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::Listen() {
    // Only the user who runs the program may ask it to show itself.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (server.listen(name)) return true;
    // This copy holds the lock, so a socket under the name is a crashed copy's leftover.
    QLocalServer::removeServer(name);
    return server.listen(name);
}

void SingleInstance::ReadRequests() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) return;
            if (socket->readLine() == kShowRequest) emit showRequested();
            socket->disconnectFromServer();
        });
    }
}
