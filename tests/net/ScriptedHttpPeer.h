#pragma once

// A loopback HTTP peer whose answers a test scripts: hostile heads, bodies
// far larger than any client should keep, late answers. It runs in its own
// thread so that blocking clients on the test thread can reach it, reads
// each request whole (head and Content-Length body) before answering, and
// streams a large body chunk by chunk as the client takes it.

#include <QAtomicInteger>
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

namespace nettest {

struct ScriptedRequest {
    QByteArray method;
    QByteArray target;
    QByteArray range; // the Range header as sent, empty when none
};

struct ScriptedAnswer {
    QByteArray head;          // status line and headers, without the blank line
    QByteArray body;          // sent once after the head
    QByteArray chunk;         // then sent `repeat` times (-1: until the client goes)
    qint64 repeat = 0;
    int delayMs = 0;          // wait this long before answering
    bool close = true;        // close the connection after the answer
};

class ScriptedHttpPeer {
public:
    using Script = std::function<ScriptedAnswer(const ScriptedRequest&)>;

    explicit ScriptedHttpPeer(Script script) : m_script(std::move(script)) {
        m_thread.start();
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        m_server->moveToThread(&m_thread);
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection())
                serve(s);
        });
    }
    ~ScriptedHttpPeer() {
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // Body bytes handed to the sockets so far.
    qint64 bytesSent() const { return m_sent.loadAcquire(); }
    QList<ScriptedRequest> requests() const {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

    static QByteArray ok(const QByteArray& body, const QByteArray& type = "application/json") {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size());
    }

private:
    struct Connection {
        QByteArray buffer;
        ScriptedAnswer answer;
        qint64 left = 0;
        bool streaming = false;
    };

    void serve(QTcpSocket* s) {
        auto* c = new Connection;
        QObject::connect(s, &QObject::destroyed, [c] { delete c; });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, c] {
            // Whatever a client sends while a long answer streams is dropped;
            // after a kept-alive answer the next request is read.
            if (c->streaming && (c->left != 0 || c->answer.close)) {
                s->readAll();
                return;
            }
            c->buffer += s->readAll();
            const int end = c->buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            ScriptedRequest r;
            const QList<QByteArray> lines = c->buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            qint64 length = 0;
            bool expectContinue = false;
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const int colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    length = value.toLongLong();
                else if (name == "range")
                    r.range = value;
                else if (name == "expect" && value.toLower() == "100-continue")
                    expectContinue = true;
            }
            if (expectContinue && c->buffer.size() == end + 4) {
                s->write("HTTP/1.1 100 Continue\r\n\r\n");
                expectContinue = false;
            }
            if (c->buffer.size() < end + 4 + length)
                return;
            c->buffer.remove(0, int(end + 4 + length));
            {
                QMutexLocker lock(&m_mutex);
                m_requests << r;
            }
            c->answer = m_script(r);
            c->streaming = true;
            if (c->answer.delayMs > 0)
                QThread::msleep(static_cast<unsigned long>(c->answer.delayMs));
            QByteArray head = c->answer.head;
            if (c->answer.close && !head.toLower().contains("\r\nconnection:"))
                head += "\r\nConnection: close";
            s->write(head + "\r\n\r\n" + c->answer.body);
            m_sent.fetchAndAddOrdered(c->answer.body.size());
            c->left = c->answer.repeat;
            feed(s, c);
        });
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s, c] { feed(s, c); });
    }

    // Keeps at most a few chunks queued, so the peer streams at the pace the
    // client reads instead of holding the whole body itself.
    void feed(QTcpSocket* s, Connection* c) {
        while (c->left != 0 && !c->answer.chunk.isEmpty() && s->bytesToWrite() < 4 * c->answer.chunk.size() &&
               s->state() == QAbstractSocket::ConnectedState) {
            s->write(c->answer.chunk);
            m_sent.fetchAndAddOrdered(c->answer.chunk.size());
            if (c->left > 0)
                --c->left;
        }
        if (c->left == 0 && s->bytesToWrite() == 0 && c->streaming) {
            if (c->answer.close) {
                s->disconnectFromHost();
            } else {
                c->streaming = false;
            }
        }
    }

    Script m_script;
    QThread m_thread;
    QTcpServer* m_server;
    quint16 m_port = 0;
    QAtomicInteger<qint64> m_sent{0};
    mutable QMutex m_mutex;
    QList<ScriptedRequest> m_requests;
};

} // namespace nettest
