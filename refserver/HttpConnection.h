#pragma once

#include "refserver/BodySink.h"
#include "refserver/HttpTypes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <memory>

class HttpHandler;
class QFile;
class QTcpSocket;

// One client connection: reads requests (keep-alive, pipelined), hands them
// to the handler and writes the answers. File bodies are written in chunks
// as the socket drains, so a large download never sits in memory.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, HttpHandler* handler, QObject* parent = nullptr);
    ~HttpConnection() override;

    void shutdown();

signals:
    void finished(HttpConnection* self);

private slots:
    void onReadyRead();
    void onBytesWritten();
    void onDisconnected();

private:
    enum State { ReadingHead, ReadingBody, Answering, Hung, Closing };

    void process();
    bool parseHead(const QByteArray& head);
    void beginAnswer();
    void send(const HttpResponse& response);
    void sendError(int status, const QByteArray& text);
    void pump();
    void finishAnswer();

    QTcpSocket* m_socket;
    HttpHandler* m_handler;
    State m_state = ReadingHead;
    QByteArray m_buf;
    HttpRequest m_request;
    std::unique_ptr<BodySink> m_sink;
    bool m_sinkOk = true;
    qint64 m_bodyRemaining = 0;
    bool m_closeAfter = false;
    int m_status = 0;
    qint64 m_bytesSent = 0;
    std::unique_ptr<QFile> m_file;
    qint64 m_fileRemaining = 0;
    QByteArray m_chunk;
    bool m_finishedEmitted = false;
};
