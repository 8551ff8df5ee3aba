#include "refserver/HttpConnection.h"

#include "refserver/HttpHandler.h"

#include <QDateTime>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int kMaxHead = 64 * 1024;
constexpr qint64 kMaxBody = 512LL * 1024 * 1024;
constexpr qint64 kChunk = 64 * 1024;
// Refill the socket only while less than this is still queued in it.
constexpr qint64 kHighWater = 256 * 1024;
} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, HttpHandler* handler, QObject* parent)
    : QObject(parent), m_socket(socket), m_handler(handler) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);
    QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::shutdown() {
    m_state = Closing;
    m_file.reset();
    m_socket->abort();
}

void HttpConnection::onDisconnected() {
    if (m_finishedEmitted)
        return;
    m_finishedEmitted = true;
    m_state = Closing;
    m_file.reset();
    emit finished(this);
}

void HttpConnection::onReadyRead() {
    if (m_state == Closing)
        return;
    const QByteArray in = m_socket->readAll();
    if (m_state == Hung)
        return; // a hung request swallows whatever follows
    m_buf.append(in);
    process();
}

void HttpConnection::process() {
    for (;;) {
        if (m_state == ReadingHead) {
            const int end = m_buf.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buf.size() > kMaxHead) {
                    m_closeAfter = true;
                    sendError(431, "request head too large\n");
                }
                return;
            }
            const QByteArray head = m_buf.left(end);
            m_buf.remove(0, end + 4);
            m_request = HttpRequest();
            m_sink.reset();
            m_sinkOk = true;
            if (!parseHead(head))
                return;
            m_sink = m_handler->bodySink(m_request);
            m_bodyRemaining = m_request.contentLength;
            if (m_request.header("expect").toLower() == "100-continue" && m_bodyRemaining > 0)
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            m_state = ReadingBody;
        }
        if (m_state == ReadingBody) {
            const qint64 n = qMin<qint64>(m_bodyRemaining, m_buf.size());
            if (n > 0) {
                if (m_sink && m_sinkOk)
                    m_sinkOk = m_sink->write(m_buf.constData(), n);
                if (n == m_buf.size())
                    m_buf.clear();
                else
                    m_buf.remove(0, int(n));
                m_bodyRemaining -= n;
            }
            if (m_bodyRemaining > 0)
                return;
            if (m_sink && m_sinkOk)
                m_sinkOk = m_sink->finish();
            m_state = Answering;
            beginAnswer();
        }
        if (m_state != ReadingHead || m_buf.isEmpty())
            return;
    }
}

bool HttpConnection::parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    QByteArray requestLine = lines.value(0).trimmed();
    // The target may hold raw blanks (unencoded query values): the method
    // ends at the first blank and the version starts after the last one.
    const int sp1 = requestLine.indexOf(' ');
    const int sp2 = requestLine.lastIndexOf(' ');
    if (sp1 <= 0 || sp2 <= sp1) {
        m_closeAfter = true;
        sendError(400, "malformed request line\n");
        return false;
    }
    m_request.method = requestLine.left(sp1);
    m_request.target = requestLine.mid(sp1 + 1, sp2 - sp1 - 1);
    m_request.version = requestLine.mid(sp2 + 1);
    if (!m_request.version.startsWith("HTTP/1.")) {
        m_closeAfter = true;
        sendError(400, "unsupported protocol\n");
        return false;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray l = lines.at(i).trimmed();
        const int colon = l.indexOf(':');
        if (colon <= 0)
            continue;
        m_request.headers.append({l.left(colon).trimmed().toLower(), l.mid(colon + 1).trimmed()});
    }
    const int q = m_request.target.indexOf('?');
    const QByteArray rawPath = q < 0 ? m_request.target : m_request.target.left(q);
    m_request.rawQuery = q < 0 ? QByteArray() : m_request.target.mid(q + 1);
    m_request.path = QString::fromUtf8(Http::percentDecode(rawPath, false));
    m_request.query = Http::parseQuery(m_request.rawQuery);
    m_closeAfter = m_request.wantsClose();

    if (!m_request.header("transfer-encoding").isEmpty()) {
        m_closeAfter = true;
        sendError(411, "chunked request bodies are not accepted; send Content-Length\n");
        return false;
    }
    const QByteArray cl = m_request.header("content-length");
    if (!cl.isEmpty()) {
        bool ok = false;
        m_request.contentLength = cl.toLongLong(&ok);
        if (!ok || m_request.contentLength < 0) {
            m_closeAfter = true;
            sendError(400, "bad Content-Length\n");
            return false;
        }
        if (m_request.contentLength > kMaxBody) {
            m_closeAfter = true;
            sendError(413, "request body too large\n");
            return false;
        }
    }
    return true;
}

void HttpConnection::beginAnswer() {
    if (auto* mem = dynamic_cast<MemorySink*>(m_sink.get()))
        m_request.body = mem->data();
    HttpResponse r = m_handler->respond(m_request, m_sinkOk ? m_sink.get() : nullptr);
    if (!m_sinkOk && m_sink && r.status < 400)
        r = HttpResponse::text(m_sink->error().contains(QLatin1String("too large")) ? 413 : 400,
                               m_sink->error().toUtf8() + '\n');
    m_sink.reset();
    if (r.hang) {
        m_handler->logRequest(m_request, 0, 0);
        m_state = Hung;
        m_buf.clear();
        return;
    }
    if (r.dropConnection) {
        m_handler->logRequest(m_request, -1, 0);
        m_state = Closing;
        m_socket->disconnectFromHost();
        return;
    }
    if (r.delayMs > 0) {
        const int delay = r.delayMs;
        r.delayMs = 0;
        QTimer::singleShot(delay, this, [this, r] {
            if (m_state == Answering)
                send(r);
        });
        return;
    }
    send(r);
}

void HttpConnection::sendError(int status, const QByteArray& text) {
    m_state = Answering;
    send(HttpResponse::text(status, text));
}

void HttpConnection::send(const HttpResponse& response) {
    m_status = response.status;
    const bool head = m_request.method == "HEAD";
    qint64 length = response.body.size();
    if (!response.filePath.isEmpty()) {
        m_file.reset(new QFile(response.filePath));
        if (!m_file->open(QIODevice::ReadOnly) || !m_file->seek(response.fileOffset)) {
            m_file.reset();
            send(HttpResponse::text(500, "cannot read file\n"));
            return;
        }
        length = response.fileLength;
        m_fileRemaining = head ? 0 : length;
        if (head)
            m_file.reset();
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     Http::reasonPhrase(response.status) + "\r\n";
    out += "Date: " + Http::httpDate(QDateTime::currentDateTimeUtc()) + "\r\n";
    out += "Server: korvex-refserver\r\n";
    for (const auto& h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    out += m_closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    m_socket->write(out);
    m_bytesSent = head ? 0 : length;
    if (!head && response.filePath.isEmpty())
        m_socket->write(response.body);
    if (m_file)
        pump();
    else
        finishAnswer();
}

void HttpConnection::onBytesWritten() {
    if (m_file)
        pump();
}

void HttpConnection::pump() {
    while (m_file && m_fileRemaining > 0 && m_socket->bytesToWrite() < kHighWater) {
        const qint64 want = qMin(kChunk, m_fileRemaining);
        m_chunk.resize(int(want));
        const qint64 got = m_file->read(m_chunk.data(), want);
        if (got <= 0) {
            // The file shrank under us: the promised length cannot be kept.
            m_file.reset();
            m_state = Closing;
            m_socket->abort();
            return;
        }
        m_socket->write(m_chunk.constData(), got);
        m_fileRemaining -= got;
    }
    if (m_file && m_fileRemaining == 0) {
        m_file.reset();
        finishAnswer();
    }
}

void HttpConnection::finishAnswer() {
    m_handler->logRequest(m_request, m_status, m_bytesSent);
    if (m_closeAfter) {
        m_state = Closing;
        m_socket->disconnectFromHost();
        return;
    }
    m_state = ReadingHead;
    if (!m_buf.isEmpty())
        QTimer::singleShot(0, this, &HttpConnection::process);
}
