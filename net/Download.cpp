#include "net/Download.h"

#include "net/NetworkAccess.h"
#include "platform/Platform.h"

#include <QDebug>
#include <QFileDevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

Download::Download(int index, QObject* parent)
    : QObject(parent), m_manager(NetworkAccess::forThread()), m_index(index) {}

Download::~Download() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void Download::StartDownload(const QString& url, QFileDevice* file, qint64 first, qint64 last, qint64 size) {
    if (!file)
        return;
    m_file = file;
    m_first = first;
    m_last = last;
    m_written = 0;
    m_writtenBack = 0;
    m_writeFailed = false;
    m_succeeded = false;
    m_rangeChecked = false;
    m_size = size;
    // The last range may reach past the end of the file; the server clips it.
    m_expected = size >= 0 ? qMin(last, size - 1) - first + 1 : -1;

    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Range", QStringLiteral("Bytes=%1-%2").arg(first).arg(last).toLatin1());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(StallTimeoutMs);
    m_reply = m_manager->get(request);
    // Bounded buffer: the network waits for the disk instead of piling up in memory.
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &Download::HttpReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Download::FinishedSlot);
}

void Download::abort() {
    if (m_reply)
        m_reply->abort();
}

void Download::HttpReadyRead() {
    if (!m_reply || !m_file)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A server that ignores the range sends the whole file with 200; written
    // at this part's offset it would corrupt the copy.
    const bool wholeFile = m_first == 0 && (m_size < 0 || m_last >= m_size - 1);
    if (status != 206 && !(status == 200 && wholeFile)) {
        m_writeFailed = true;
        m_reply->abort();
        return;
    }
    // A part is only taken for the bytes asked for: another range written
    // at this part's offsets would corrupt the copy without any error.
    if (status == 206 && !m_rangeChecked) {
        const qint64 last = m_size >= 0 ? qMin(m_last, m_size - 1) : m_last;
        if (!contentRangeMatches(m_reply->rawHeader("Content-Range"), m_first, last, m_size)) {
            qDebug().noquote() << "Download part" << m_index << "refused: Content-Range"
                               << m_reply->rawHeader("Content-Range") << "for" << m_first << "-" << last;
            m_writeFailed = true;
            m_reply->abort();
            return;
        }
        m_rangeChecked = true;
    }
    // Straight from the reply into the file at this part's offset, through
    // one reused buffer: no copy of the whole chunk per notification.
    for (;;) {
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            break;
        if (m_expected >= 0 && m_written + available > m_expected) {
            m_writeFailed = true;
            m_reply->abort();
            return;
        }
        if (m_buffer.size() < ChunkBytes)
            m_buffer.resize(ChunkBytes);
        const qint64 n = m_reply->read(m_buffer.data(), qMin<qint64>(available, m_buffer.size()));
        if (n <= 0)
            break;
        if (!m_file->seek(m_first + m_written) || m_file->write(m_buffer.constData(), n) != n) {
            qWarning().noquote() << "Download part" << m_index << "cannot write:" << m_file->errorString();
            m_writeFailed = true;
            m_reply->abort();
            return;
        }
        m_written += n;
        if (m_written - m_writtenBack >= WritebackBytes) {
            Platform::startWriteback(m_file->handle(), m_first + m_writtenBack, m_written - m_writtenBack);
            m_writtenBack = m_written;
        }
    }
}

void Download::FinishedSlot() {
    if (!m_reply)
        return;
    if (!m_writeFailed && m_reply->error() == QNetworkReply::NoError)
        HttpReadyRead(); // whatever arrived with the end of the reply
    const bool networkOk = m_reply->error() == QNetworkReply::NoError;
    m_succeeded = networkOk && !m_writeFailed && (m_expected < 0 || m_written == m_expected);
    if (!m_succeeded)
        qDebug().noquote() << "Download part" << m_index << "failed:" << m_reply->errorString() << "written"
                           << m_written << "of" << m_expected;
    if (m_file)
        m_file->flush();
    m_reply->deleteLater();
    m_reply = nullptr;
    m_file = nullptr;
    emit DownloadFinished();
}

bool Download::contentRangeMatches(const QByteArray& header, qint64 first, qint64 last, qint64 size) {
    // "bytes <first>-<last>/<total>", digits only, nothing else.
    const QByteArray h = header.trimmed();
    if (!h.startsWith("bytes "))
        return false;
    const QByteArray spec = h.mid(6).trimmed();
    const int dash = spec.indexOf('-');
    const int slash = spec.indexOf('/');
    if (dash <= 0 || slash <= dash + 1 || slash == spec.size() - 1)
        return false;
    auto number = [](const QByteArray& digits, qint64* out) {
        if (digits.isEmpty() || digits.size() > 18)
            return false;
        for (const char c : digits)
            if (c < '0' || c > '9')
                return false;
        *out = digits.toLongLong();
        return true;
    };
    qint64 a = 0;
    qint64 b = 0;
    qint64 total = 0;
    if (!number(spec.left(dash), &a) || !number(spec.mid(dash + 1, slash - dash - 1), &b) ||
        !number(spec.mid(slash + 1), &total))
        return false;
    return a == first && b == last && (size < 0 || total == size);
}
