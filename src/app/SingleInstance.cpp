#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalSocket>

namespace {

constexpr int kHandOverTimeoutMs = 2000;
const QByteArray kShowRequest = "show\n";

}  // namespace

SingleInstance::SingleInstance(const std::string& settingsFile) {
    // A hash keeps the name short and free of the path's slashes, whatever the path holds.
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(settingsFile),
                                                     QCryptographicHash::Sha256);
    name = "pixtrel-" + QString::fromLatin1(hash.toHex().left(32));
    connect(&server, &QLocalServer::newConnection, this, &SingleInstance::ReadRequests);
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
    // Nobody answered on the name (HandOverToRunningCopy failed), so the socket is a leftover.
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
