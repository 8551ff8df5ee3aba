#pragma once

#include "refserver/HttpTypes.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>

class HttpConnection;
class HttpHandler;
class QTcpServer;
class QTcpSocket;

// Listens on one loopback port and runs one HttpConnection per client.
class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    // Must be set before the event loop delivers the first connection.
    void setHandler(HttpHandler* handler) { m_handler = handler; }
    // Applies to connections accepted afterwards.
    void setLimits(const HttpLimits& limits) { m_limits = limits; }
    int connectionCount() const { return m_connections.size(); }

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    // Stops accepting and drops every open connection.
    void close();

private slots:
    void onNewConnection();
    void onConnectionFinished(HttpConnection* connection);

private:
    bool makeRoom();
    void refuse(QTcpSocket* socket);

    HttpHandler* m_handler = nullptr;
    HttpLimits m_limits;
    QTcpServer* m_server;
    QSet<HttpConnection*> m_connections;
};
