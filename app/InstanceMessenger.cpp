#include "app/InstanceMessenger.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray Message = QByteArrayLiteral("show\n");
}

InstanceMessenger::InstanceMessenger(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
    connect(m_server, &QLocalServer::newConnection, this, &InstanceMessenger::onNewConnection);
}

InstanceMessenger::~InstanceMessenger() { close(); }

QString InstanceMessenger::serverName(const QString& guardKey) {
    // Blanks and other characters of the key stay out of the socket name.
    return QStringLiteral("korvex-") +
           QString::fromLatin1(QCryptographicHash::hash(guardKey.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

bool InstanceMessenger::listen(const QString& guardKey) {
    close();
    const QString name = serverName(guardKey);
    // Only the guard's holder gets here, so a name still in use belongs to
    // an instance that is going away.
    QLocalServer::removeServer(name);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        qWarning() << "instance messenger cannot listen:" << m_server->errorString();
        return false;
    }
    return true;
}

void InstanceMessenger::close() {
    if (m_server->isListening())
        m_server->close();
}

bool InstanceMessenger::isListening() const { return m_server->isListening(); }

bool InstanceMessenger::notifyRunning(const QString& guardKey, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName(guardKey));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(Message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has taken the message.
    const bool answered = socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    return answered;
}

void InstanceMessenger::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One short line; anything longer is not ours.
            if (socket->bytesAvailable() > 64) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line == Message) {
                socket->write("ok\n");
                socket->flush();
                qDebug() << "second start: bringing the window to the front";
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
