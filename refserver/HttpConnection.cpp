/*
 * Drives one HTTP/1.1 connection through a state machine. ReadingHead collects and parses the
 * request head, and ReadingBody streams exactly Content-Length bytes into the handler's sink.
 * Answering sends the reply, possibly after a delay or from a file pumped in chunks. The
 * connection then returns to ReadingHead, or enters Lingering to half-close and drain. Hung and
 * Closing never lead back to reading requests. A single single-shot timer enforces the idle, head
 * and linger deadlines, and armTimer recomputes it after each event.
 */
#include "refserver/HttpConnection.h"

#include "refserver/HttpHandler.h"

#include <QDateTime>
#include <QFile>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {
// Any larger Content-Length gets 413 before a single body byte is read.
constexpr qint64 kMaxBody = 512LL * 1024 * 1024;
constexpr qint64 kChunk = 64 * 1024;
// Refill the socket only while less than this is still queued in it.
constexpr qint64 kHighWater = 256 * 1024;

bool allDigits(const QByteArray& s) {
    if (s.isEmpty() || s.size() > 18) // 18 digits cannot overflow a qint64
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, HttpHandler* handler, const HttpLimits& limits,
                               QObject* parent)
    : QObject(parent), m_socket(socket), m_handler(handler), m_limits(limits) {
    m_socket->setParent(this);
    // Qt stops reading from the kernel once this much is buffered and not
    // taken; the client's sends then stall instead of filling our memory.
    m_socket->setReadBufferSize(m_limits.readBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    touch();
    armTimer();
    // Handles bytes that arrived before readyRead was connected, which would otherwise wait for
    // the next signal.
    QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::shutdown() {
    m_state = Closing;
    m_timer.stop();
    m_file.reset();
    m_socket->abort();
}

bool HttpConnection::isIdle() const {
    // True only between requests, with nothing received, half-parsed or still queued for sending.
    return m_state == ReadingHead && m_buf.isEmpty() && !m_headStarted.isValid() &&
           m_socket->bytesAvailable() == 0 && m_socket->bytesToWrite() == 0;
}

void HttpConnection::onDisconnected() {
    m_timer.stop();
    // Ensures finished is emitted only once, since closeNow calls this directly and abort may also
    // raise disconnected.
    if (m_finishedEmitted)
        return;
    m_finishedEmitted = true;
    m_state = Closing;
    m_file.reset();
    emit finished(this);
}

void HttpConnection::closeNow() {
    m_state = Closing;
    m_timer.stop();
    m_file.reset();
    m_socket->abort();
    onDisconnected();
}

void HttpConnection::touch() {
    m_lastActivity.restart();
}

// Finds the nearest deadline for the state: the idle limit, and in ReadingHead also the head limit
// once a head has started. Example: idle 30 s with 10 s gone and head 5 s with 4 s gone gives 1 s.
// A negative value stops the timer only in Hung, Closing or while a delayed answer waits;
// otherwise a passed deadline fires at 0 ms.
void HttpConnection::armTimer() {
    qint64 left = -1;
    const qint64 idleLeft = m_limits.idleTimeoutMs - m_lastActivity.elapsed();
    switch (m_state) {
    case ReadingHead:
        left = idleLeft;
        if (m_headStarted.isValid())
            left = qMin(left, m_limits.headTimeoutMs - m_headStarted.elapsed());
        break;
    case ReadingBody:
        left = idleLeft;
        break;
    case Answering:
        left = m_delayed ? -1 : idleLeft;
        break;
    case Lingering:
        return; // its own deadline, set when the write side is shut
    case Hung:
    case Closing:
        break;
    }
    if (left < 0 && (m_state == Hung || m_state == Closing || m_delayed)) {
        m_timer.stop();
        return;
    }
    m_timer.start(int(qBound<qint64>(0, left, INT_MAX)));
}

void HttpConnection::onTimeout() {
    // The real clocks are checked, because activity may have moved a deadline after the timer was
    // started.
    const bool idleOver = m_lastActivity.elapsed() >= m_limits.idleTimeoutMs;
    switch (m_state) {
    case ReadingHead:
        if (!m_headStarted.isValid()) {
            if (!idleOver)
                break;
            // Nothing of a request arrived: a quiet close, as for any idle keep-alive.
            if (m_socket->bytesToWrite() > 0) {
                closeNow();
            } else {
                m_state = Closing;
                m_socket->disconnectFromHost();
            }
            return;
        }
        if (idleOver || m_headStarted.elapsed() >= m_limits.headTimeoutMs) {
            m_request = HttpRequest();
            reject(408, "request head not received in time\n");
            return;
        }
        break;
    case ReadingBody:
        if (idleOver) {
            m_sink.reset();
            reject(408, "request body not received in time\n");
            return;
        }
        break;
    case Answering:
        if (!m_delayed && idleOver) {
            closeNow(); // the client stopped reading its answer
            return;
        }
        break;
    case Lingering:
        closeNow();
        return;
    case Hung:
    case Closing:
        return;
    }
    armTimer();
}

void HttpConnection::onReadyRead() {
    switch (m_state) {
    case Closing:
        return;
    case Hung:
    case Lingering:
        m_socket->readAll(); // a hung request or a closing connection swallows whatever follows
        return;
    case Answering:
        return; // left in the socket until the answer is out
    case ReadingHead:
    case ReadingBody:
        break;
    }
    const QByteArray in = m_socket->readAll();
    // Only real input counts as activity. An empty read, such as the constructor's queued call,
    // does not push back the idle deadline.
    if (!in.isEmpty())
        touch();
    m_buf.append(in);
    process();
    armTimer();
}

// Loops so that pipelined requests already in m_buf are handled one after another. This happens as
// long as each answer completes at once and leaves the state at ReadingHead.
void HttpConnection::process() {
    for (;;) {
        if (m_state == ReadingHead) {
            QByteArray head;
            if (!takeHead(&head))
                return;
            m_request = HttpRequest();
            m_sink.reset();
            m_sinkOk = true;
            if (!parseHead(head))
                return;
            // The handler picks the sink from the parsed head. A null sink means the body is read
            // and dropped.
            m_sink = m_handler->bodySink(m_request);
            m_bodyRemaining = m_request.contentLength;
            // 100 Continue is sent only when a body is expected, so the client starts sending it.
            if (m_request.header("expect").toLower() == "100-continue" && m_bodyRemaining > 0)
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            m_state = ReadingBody;
        }
        if (m_state == ReadingBody) {
            const qint64 n = qMin<qint64>(m_bodyRemaining, m_buf.size());
            if (n > 0) {
                // Once the sink refuses a write, the rest of the body is still consumed to keep
                // the framing, but is no longer passed on.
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

bool HttpConnection::takeHead(QByteArray* head) {
    if (m_scanned == 0) {
        // Blank lines in front of a request line are tolerated.
        int skip = 0;
        while (skip < m_buf.size() && (m_buf.at(skip) == '\r' || m_buf.at(skip) == '\n'))
            ++skip;
        if (skip > 0)
            m_buf.remove(0, skip);
    }
    if (m_buf.isEmpty())
        return false;
    if (!m_headStarted.isValid())
        m_headStarted.start();
    // The head ends at the first empty line; lines may end in CR LF or in LF alone.
    int end = -1;
    int next = -1;
    // The search resumes two bytes before the old end so that a terminator split across reads is
    // found. It never starts at 0, so at(i - 1) stays valid. Example: with 'A\r\n\r' scanned and
    // '\n' arriving, the search starts at 2. The '\n' at 4 follows '\r' and '\n', so the head ends
    // at 2 and the next request starts at 5.
    for (int i = m_buf.indexOf('\n', qMax(1, m_scanned - 2)); i >= 0; i = m_buf.indexOf('\n', i + 1)) {
        if (m_buf.at(i - 1) == '\n') {
            end = i - 1;
        } else if (i >= 2 && m_buf.at(i - 1) == '\r' && m_buf.at(i - 2) == '\n') {
            end = i - 2;
        } else {
            continue;
        }
        next = i + 1;
        break;
    }
    // The bound applies to the head however it arrived, in pieces or whole.
    if ((end < 0 && m_buf.size() > m_limits.maxHeadBytes) || end > m_limits.maxHeadBytes) {
        m_request = HttpRequest();
        return reject(431, "request head too large\n");
    }
    if (end < 0) {
        m_scanned = m_buf.size();
        return false;
    }
    *head = m_buf.left(end);
    m_buf.remove(0, next);
    m_scanned = 0;
    m_headStarted.invalidate();
    return true;
}

// Returns false so that parsers can end with return reject(...). The rest of the buffer is dropped
// because the connection closes after this answer.
bool HttpConnection::reject(int status, const QByteArray& text) {
    m_closeAfter = true;
    m_buf.clear();
    m_scanned = 0;
    m_headStarted.invalidate();
    sendError(status, text);
    return false;
}

bool HttpConnection::parseHead(const QByteArray& head) {
    if (head.contains('\0'))
        return reject(400, "NUL byte in request head\n");
    const QList<QByteArray> lines = head.split('\n');
    QByteArray requestLine = lines.value(0).trimmed();
    // The target may hold raw blanks (unencoded query values): the method
    // ends at the first blank and the version starts after the last one.
    const int sp1 = requestLine.indexOf(' ');
    const int sp2 = requestLine.lastIndexOf(' ');
    if (sp1 <= 0 || sp2 <= sp1)
        return reject(400, "malformed request line\n");
    m_request.method = requestLine.left(sp1);
    m_request.target = requestLine.mid(sp1 + 1, sp2 - sp1 - 1);
    m_request.version = requestLine.mid(sp2 + 1);
    // Any HTTP/1.x version string is accepted.
    if (!m_request.version.startsWith("HTTP/1."))
        return reject(400, "unsupported protocol\n");
    int lengths = 0;
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray l = lines.at(i);
        if (l.endsWith('\r'))
            l.chop(1);
        // Obsolete folded lines are refused rather than joined.
        if (l.startsWith(' ') || l.startsWith('\t'))
            return reject(400, "folded header line\n");
        const int colon = l.indexOf(':');
        if (colon <= 0)
            return reject(400, "malformed header line\n");
        const QByteArray name = l.left(colon).toLower();
        // A blank before the colon lets two parsers disagree on the name.
        if (name.contains(' ') || name.contains('\t'))
            return reject(400, "malformed header name\n");
        if (name == "content-length")
            ++lengths;
        m_request.headers.append({name, l.mid(colon + 1).trimmed()});
    }
    const int q = m_request.target.indexOf('?');
    const QByteArray rawPath = q < 0 ? m_request.target : m_request.target.left(q);
    m_request.rawQuery = q < 0 ? QByteArray() : m_request.target.mid(q + 1);
    const QByteArray path = Http::percentDecode(rawPath, false);
    // A NUL would silently cut the name where the file system sees it.
    if (path.contains('\0') || Http::percentDecode(m_request.rawQuery, true).contains('\0'))
        return reject(400, "NUL in request target\n");
    m_request.path = QString::fromUtf8(path);
    m_request.query = Http::parseQuery(m_request.rawQuery);
    // Keep-alive follows the request's own wish unless a later rejection forces a close.
    m_closeAfter = m_request.wantsClose();

    // Any Transfer-Encoding is refused, so bodies are always framed by Content-Length alone.
    if (!m_request.header("transfer-encoding").isEmpty())
        return reject(411, "chunked request bodies are not accepted; send Content-Length\n");
    // Two lengths, even equal ones, mean a peer in between may frame the body differently.
    if (lengths > 1)
        return reject(400, "more than one Content-Length\n");
    if (lengths == 1) {
        const QByteArray cl = m_request.header("content-length");
        // allDigits also refuses signs, blanks and more than 18 digits, so toLongLong cannot wrap.
        if (!allDigits(cl))
            return reject(400, "bad Content-Length\n");
        m_request.contentLength = cl.toLongLong();
        if (m_request.contentLength > kMaxBody)
            return reject(413, "request body too large\n");
    }
    return true;
}

void HttpConnection::beginAnswer() {
    // A memory body is copied into the request. The sink itself goes to respond only if every
    // write and finish succeeded; otherwise respond gets null.
    if (auto* mem = dynamic_cast<MemorySink*>(m_sink.get()))
        m_request.body = mem->data();
    HttpResponse r = m_handler->respond(m_request, m_sinkOk ? m_sink.get() : nullptr);
    // A failed sink overrides any non-error answer. It becomes 413 when its message mentions too
    // large, as both sinks' size errors do, and 400 otherwise.
    if (!m_sinkOk && m_sink && r.status < 400)
        r = HttpResponse::text(m_sink->error().contains(QLatin1String("too large")) ? 413 : 400,
                               m_sink->error().toUtf8() + '\n');
    m_sink.reset();
    // A hung answer never replies and stops the timer. Later input is swallowed until the client
    // disconnects.
    if (r.hang) {
        m_handler->logRequest(m_request, 0, 0);
        m_state = Hung;
        m_buf.clear();
        m_timer.stop();
        m_socket->readAll();
        return;
    }
    // Logged with status -1, then closed without any answer bytes.
    if (r.dropConnection) {
        m_handler->logRequest(m_request, -1, 0);
        m_state = Closing;
        m_timer.stop();
        m_socket->disconnectFromHost();
        return;
    }
    if (r.delayMs > 0) {
        const int delay = r.delayMs;
        r.delayMs = 0;
        // m_delayed suspends the idle deadline while the answer is held back. The lambda sends
        // only if the connection is still answering by then.
        m_delayed = true;
        armTimer();
        QTimer::singleShot(delay, this, [this, r] {
            m_delayed = false;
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
    touch();
    m_status = response.status;
    // For HEAD the headers announce the full length, but no body or file bytes follow, and 0 bytes
    // are logged.
    const bool head = m_request.method == "HEAD";
    qint64 length = response.body.size();
    if (!response.filePath.isEmpty()) {
        m_file.reset(new QFile(response.filePath));
        // A file that cannot be opened or positioned becomes a 500 before any header is written.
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
    // The announced length is what gets logged once the answer has been queued.
    m_bytesSent = head ? 0 : length;
    if (!head && response.filePath.isEmpty())
        m_socket->write(response.body);
    if (m_file)
        pump();
    else
        finishAnswer();
    if (m_state == Answering)
        armTimer(); // a delayed answer had no deadline until now
}

void HttpConnection::onBytesWritten() {
    touch();
    // The linger starts only after the answer has fully left the socket. Until then, each bit of
    // write progress renews the idle deadline.
    if (m_state == Lingering) {
        if (m_socket->bytesToWrite() == 0)
            startLinger();
        else
            m_timer.start(m_limits.idleTimeoutMs);
        return;
    }
    if (m_file)
        pump();
    armTimer();
}

void HttpConnection::pump() {
    // At most about kHighWater bytes stay queued in the socket, and each bytesWritten signal
    // refills it in reads of up to kChunk bytes. A large file therefore never sits in memory
    // whole.
    while (m_file && m_fileRemaining > 0 && m_socket->bytesToWrite() < kHighWater) {
        const qint64 want = qMin(kChunk, m_fileRemaining);
        m_chunk.resize(int(want));
        const qint64 got = m_file->read(m_chunk.data(), want);
        if (got <= 0) {
            // The file shrank under us: the promised length cannot be kept.
            closeNow();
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

// Logs the request, then either starts a graceful close or re-arms for the next request on the
// same connection.
void HttpConnection::finishAnswer() {
    m_handler->logRequest(m_request, m_status, m_bytesSent);
    if (m_closeAfter) {
        m_state = Lingering;
        if (m_socket->bytesToWrite() == 0)
            startLinger();
        else
            m_timer.start(m_limits.idleTimeoutMs); // the client must take the answer
        return;
    }
    m_state = ReadingHead;
    touch();
    armTimer();
    // What arrived meanwhile was left in the socket or in the buffer.
    QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

void HttpConnection::startLinger() {
    m_state = Lingering;
    const qintptr fd = m_socket->socketDescriptor();
    // Without a connected native descriptor there is nothing to half-close, so the connection is
    // aborted.
    if (m_socket->state() != QAbstractSocket::ConnectedState || fd < 0) {
        closeNow();
        return;
    }
    // Shut only our side and drain the client's leftovers for a while: a
    // close with unread input would reset the connection and could destroy
    // the answer before the client has read it.
    ::shutdown(int(fd), SHUT_WR);
    m_socket->readAll();
    // When lingerMs passes, onTimeout closes the connection. Input arriving in the meantime is
    // read and discarded by onReadyRead.
    m_timer.start(m_limits.lingerMs);
}
