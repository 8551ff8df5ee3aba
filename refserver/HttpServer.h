#pragma once

#include <QHostAddress>
#include <QObject>
#include <QSet>

class HttpConnection;
class HttpHandler;
class QTcpServer;

// Listens on one loopback port and runs one HttpConnection per client.
class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    // Must be set before the event loop delivers the first connection.
    void setHandler(HttpHandler* handler) { m_handler = handler; }

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    // Stops accepting and drops every open connection.
    void close();

private slots:
    void onNewConnection();
    void onConnectionFinished(HttpConnection* connection);

private:
    HttpHandler* m_handler = nullptr;
    QTcpServer* m_server;
    QSet<HttpConnection*> m_connections;
};
