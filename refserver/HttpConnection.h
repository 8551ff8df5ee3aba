#pragma once

#include "refserver/BodySink.h"
#include "refserver/HttpTypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class HttpHandler;
class QFile;
class QTcpSocket;

// One client connection: reads requests (keep-alive, pipelined), hands them
// to the handler and writes the answers. File bodies are written in chunks
// as the socket drains, so a large download never sits in memory; input is
// left unread while an answer is pending, so a flooding client is held back
// by the socket instead of by the server's memory.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, HttpHandler* handler, const HttpLimits& limits,
                   QObject* parent = nullptr);
    ~HttpConnection() override;

    void shutdown();
    // Waiting for the next request with nothing received or queued.
    bool isIdle() const;
    qint64 idleMs() const { return m_lastActivity.elapsed(); }

signals:
    void finished(HttpConnection* self);

private slots:
    void onReadyRead();
    void onBytesWritten();
    void onDisconnected();
    void onTimeout();

private:
    enum State { ReadingHead, ReadingBody, Answering, Hung, Lingering, Closing };

    void process();
    bool takeHead(QByteArray* head);
    bool parseHead(const QByteArray& head);
    bool reject(int status, const QByteArray& text);
    void beginAnswer();
    void send(const HttpResponse& response);
    void sendError(int status, const QByteArray& text);
    void pump();
    void finishAnswer();
    void startLinger();
    void closeNow();
    void touch();
    void armTimer();

    QTcpSocket* m_socket;
    HttpHandler* m_handler;
    HttpLimits m_limits;
    State m_state = ReadingHead;
    QByteArray m_buf;
    int m_scanned = 0; // bytes of m_buf already searched for the head's end
    HttpRequest m_request;
    std::unique_ptr<BodySink> m_sink;
    bool m_sinkOk = true;
    qint64 m_bodyRemaining = 0;
    bool m_closeAfter = false;
    bool m_delayed = false;
    int m_status = 0;
    qint64 m_bytesSent = 0;
    std::unique_ptr<QFile> m_file;
    qint64 m_fileRemaining = 0;
    QByteArray m_chunk;
    bool m_finishedEmitted = false;
    QTimer m_timer;
    QElapsedTimer m_lastActivity;
    QElapsedTimer m_headStarted; // invalid while no head byte is in
};
