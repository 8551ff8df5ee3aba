#include "refserver/HttpServer.h"

#include "refserver/HttpConnection.h"

#include <QTcpServer>
#include <QTcpSocket>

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
        c->shutdown();
        delete c;
    }
}

void HttpServer::onNewConnection() {
    if (!m_handler)
        return; // left pending until a handler is set
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* c = new HttpConnection(socket, m_handler, this);
        m_connections.insert(c);
        connect(c, &HttpConnection::finished, this, &HttpServer::onConnectionFinished);
    }
}

void HttpServer::onConnectionFinished(HttpConnection* connection) {
    if (m_connections.remove(connection))
        connection->deleteLater();
}
