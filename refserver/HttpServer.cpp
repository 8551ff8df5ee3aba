/*
 * Accepts clients and keeps one HttpConnection each in a set, capped by HttpLimits. At the cap the
 * longest-idle connection is evicted, and with none idle the newcomer gets a fixed 503 and is
 * closed. A connection leaves the set on its finished signal, on eviction or on close, and
 * whichever path removes it from the set is the one that deletes it, so it is deleted only once.
 */
#include "refserver/HttpServer.h"

#include "refserver/HttpConnection.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

HttpServer::HttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer() {
    close();
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return m_server->listen(address, port);
}

quint16 HttpServer::port() const {
    return m_server->serverPort();
}

QString HttpServer::errorString() const {
    return m_server->errorString();
}

void HttpServer::close() {
    m_server->close();
    const auto connections = m_connections;
    m_connections.clear();
    for (HttpConnection* c : connections) {
        c->disconnect(this);
        // Disconnected first so a finished signal raised by shutdown cannot reach
        // onConnectionFinished; the set is already cleared by then as well.
        c->shutdown();
        delete c;
    }
}

void HttpServer::onNewConnection() {
    if (!m_handler)
        return; // left pending until a handler is set
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_connections.size() >= m_limits.maxConnections && !makeRoom()) {
            refuse(socket);
            continue;
        }
        auto* c = new HttpConnection(socket, m_handler, m_limits, this);
        m_connections.insert(c);
        connect(c, &HttpConnection::finished, this, &HttpServer::onConnectionFinished);
    }
}

bool HttpServer::makeRoom() {
    // An idle keep-alive connection costs its client nothing to reopen, so
    // the one idle longest goes before a newcomer is turned away.
    HttpConnection* oldest = nullptr;
    for (HttpConnection* c : qAsConst(m_connections))
        if (c->isIdle() && (!oldest || c->idleMs() > oldest->idleMs()))
            oldest = c;
    if (!oldest)
        return false;
    m_connections.remove(oldest);
    oldest->disconnect(this);
    oldest->shutdown();
    oldest->deleteLater();
    return true;
}

void HttpServer::refuse(QTcpSocket* socket) {
    static const QByteArray text = "too many connections\n";
    // Parented to the server so a refused socket still open when the server is destroyed goes with
    // it; the abort timer uses the socket as context and is dropped if the socket is deleted
    // first.
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never reads must not keep even this socket.
    QTimer::singleShot(m_limits.lingerMs, socket, &QTcpSocket::abort);
    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
                  "Content-Length: " +
                  QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
    socket->disconnectFromHost();
}

void HttpServer::onConnectionFinished(HttpConnection* connection) {
    // A connection that was evicted or closed is no longer listed and was already scheduled for
    // deletion by that path.
    if (m_connections.remove(connection))
        connection->deleteLater();
}
