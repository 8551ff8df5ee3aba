/*
 * Small helpers for service tests. LogCapture installs a message handler for its lifetime and
 * keeps every line in static storage; requests() and control() talk to the reference server's _ref
 * endpoints; closedPort() gives a port that refuses connections. FixedReplyServer serves one
 * constant JSON reply from its own thread, so blocking clients on the test thread still get
 * answers.
 */
#pragma once

// Helpers of the file-service, web-service and table-service tests: a log
// capture, the reference server's control requests and a closed port.

#include "net/BlockingHttp.h"
#include "refserver/RefServerProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace nettest {

// Collects every log line while it lives (and still prints them).
class LogCapture {
public:
    // Construction clears lines from any earlier capture before installing the handler.
    LogCapture() {
        QMutexLocker lock(&mutex());
        lines().clear();
        s_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // Puts back the handler that was active before this capture.
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    QString text() const {
        QMutexLocker lock(&mutex());
        return lines().join(QLatin1Char('\n'));
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
        {
            QMutexLocker lock(&mutex());
            lines() << msg;
        }
        if (s_previous)
            s_previous(type, ctx, msg);
    }
    // Function-local statics hold the lines and lock for the static handler.
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    static inline QtMessageHandler s_previous = nullptr;
};

struct LoggedRequest {
    QString method;
    QString target;
    QString range;
};

// Reads the reference server's request log; a failed GET or non-array body gives an empty list,
// and missing fields become empty strings.
inline QList<LoggedRequest> requests(const RefServerProcess& server) {
    const BlockingHttp::Result r =
        BlockingHttp::get(QUrl(server.baseUrl() + QStringLiteral("_ref/requests")));
    QList<LoggedRequest> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.body).array()) {
        const QJsonObject o = v.toObject();
        out << LoggedRequest{o.value(QStringLiteral("method")).toString(),
                             o.value(QStringLiteral("target")).toString(),
                             o.value(QStringLiteral("range")).toString()};
    }
    return out;
}

// Sends GET _ref/<what>, with a single key=value query only when key is non-empty, and reports
// whether the request succeeded.
inline bool control(const RefServerProcess& server, const QString& what, const QString& key = QString(),
                    const QString& value = QString()) {
    QUrl url(server.baseUrl() + QStringLiteral("_ref/") + what);
    if (!key.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem(key, value);
        url.setQuery(q);
    }
    return BlockingHttp::get(url).ok();
}

// A loopback port on which nothing listens: connections are refused.
inline quint16 closedPort() {
    // The system picks a free port, which is released by close() before the number is returned.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// Answers every request with one fixed JSON body, from its own thread so
// that blocking clients on the test thread can reach it.
class FixedReplyServer {
public:
    // The server listens before moving to its thread, so m_port is known at once on the
    // constructing thread.
    explicit FixedReplyServer(const QByteArray& body) {
        m_thread.start();
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        m_server->moveToThread(&m_thread);
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this, body] {
            while (QTcpSocket* s = m_server->nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, body] {
                    // A reply is sent once a single read contains the end of the head; any request
                    // body is ignored.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                             "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    ~FixedReplyServer() {
        // The server is deleted on its own thread, and the call blocks until that is done before
        // the thread stops.
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    QThread m_thread;
    QTcpServer* m_server;
    quint16 m_port = 0;
};

} // namespace nettest
