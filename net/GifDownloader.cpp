/*
 * Fetches every URL in parallel, each into its own QSaveFile, and reports the run once through
 * finished. start records each reply in m_replies and counts it in m_pending; onReadyRead writes
 * the chunks that sizeAcceptable allows; onReplyFinished commits or discards the file, files the
 * URL under fetched or missing, and calls finishRun when the count reaches zero. cancel aborts the
 * replies, and finishRun then removes what this run committed.
 */
#include "net/GifDownloader.h"

#include "net/DownloadControl.h"
#include "net/SafeFileName.h"

#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>

GifDownloader::GifDownloader(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

GifDownloader::~GifDownloader() {
    // Disconnecting before the abort keeps its finished signal from reaching this object while it
    // is being destroyed.
    for (auto it = m_replies.begin(); it != m_replies.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        delete it.value().file; // uncommitted: the temporary file goes, the target stays
    }
}

void GifDownloader::start() {
    // A run in progress owns the counters and the file list until its signal.
    if (!m_done) {
        qWarning() << "ShowGifWidget: a download is already running";
        return;
    }
    // The size limit is read once per run, so a changed setting applies from the next start.
    m_pending.storeRelease(0);
    m_cancelled = false;
    m_done = false;
    m_missing.clear();
    m_fetched.clear();
    m_maxBytes = DownloadControl::maxBytes();

    for (const QString& url : m_urls) {
        const QString localPath = SafeFileName::join(m_targetDirectory, SafeFileName::lastSegment(url));
        // A URL with no usable file name, or whose file cannot be opened, counts as missing
        // without any request being made.
        if (localPath.isEmpty()) {
            m_missing << url;
            continue;
        }
        Pending p;
        p.localPath = localPath;
        p.url = url;
        p.file = new QSaveFile(localPath);
        if (!p.file->open(QIODevice::WriteOnly)) {
            qWarning().noquote() << "ShowGifWidget::downloadWithHttp cannot write" << localPath << p.file->errorString();
            delete p.file;
            m_missing << url;
            continue;
        }
        QNetworkRequest request{QUrl(url)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = m_manager->get(request);
        reply->setReadBufferSize(ReadBufferBytes);
        m_replies.insert(reply, p);
        m_pending.ref();
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onReadyRead(reply); });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
    }
    // The zero timer delivers finished after start returns, as it would for a real download.
    if (m_pending.loadAcquire() == 0) // nothing could be requested
        QTimer::singleShot(0, this, &GifDownloader::finishRun);
}

void GifDownloader::onReadyRead(QNetworkReply* reply) {
    auto it = m_replies.find(reply);
    // After a write failure later chunks are ignored; the abort makes onReplyFinished list the URL
    // as missing.
    if (it == m_replies.end() || it->writeFailed)
        return;
    const QByteArray data = reply->readAll();
    if (!sizeAcceptable(reply, *it, data.size()) || it->file->write(data) != data.size()) {
        it->writeFailed = true;
        reply->abort();
    }
}

bool GifDownloader::sizeAcceptable(QNetworkReply* reply, Pending& p, qint64 incoming) {
    // Content-Length is checked only on the first chunk: against a 512 MiB limit, a reply
    // announcing 600 MiB is refused before any byte is written.
    if (!p.sizeChecked) {
        p.sizeChecked = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            const qint64 announced = length.toLongLong();
            const QStorageInfo storage(m_targetDirectory);
            if (announced > m_maxBytes) {
                qWarning().noquote() << "ShowGifWidget:" << p.url << "announces" << announced
                                     << "bytes, more than download/maxBytes" << m_maxBytes;
                return false;
            }
            if (storage.isValid() && announced > storage.bytesAvailable()) {
                qWarning().noquote() << "ShowGifWidget:" << p.url << "announces" << announced << "bytes, only"
                                     << storage.bytesAvailable() << "free";
                return false;
            }
        }
    }
    // A body without a length is held to the same limit as it arrives.
    if (p.file->size() + incoming > m_maxBytes) {
        qWarning().noquote() << "ShowGifWidget:" << p.url << "exceeds download/maxBytes" << m_maxBytes;
        return false;
    }
    return true;
}

void GifDownloader::onReplyFinished(QNetworkReply* reply) {
    auto it = m_replies.find(reply);
    if (it == m_replies.end())
        return;
    // The last bytes are read while the record still exists.
    if (!m_cancelled && !it->writeFailed && reply->error() == QNetworkReply::NoError)
        onReadyRead(reply);
    // The record is copied out and erased first, so onReadyRead and cancel no longer see this
    // reply.
    Pending p = it.value();
    m_replies.erase(it);
    qDebug().noquote() << "ShowGifWidget::downloadWithHttp " << p.url;

    if (!m_cancelled) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Whole means no network error, no write failure, a 2xx status and, when Content-Length
        // was sent, exactly that many bytes written: 1000 announced but 900 written lands in the
        // else branch.
        const bool whole = reply->error() == QNetworkReply::NoError && !p.writeFailed && status >= 200 &&
                           status < 300 && (!length.isValid() || length.toLongLong() == p.file->size());
        if (whole && p.file->commit()) {
            m_fetched << p.localPath;
            qDebug().noquote() << p.localPath << " download finished";
        } else {
            p.file->cancelWriting();
            m_missing << p.url;
            qDebug().noquote() << " url " << p.url << " downloads failed. " << reply->error()
                               << (p.writeFailed ? "write failed" : "");
        }
    }
    delete p.file;
    reply->deleteLater();

    // deref returns false when the count reaches zero, so only the last reply to finish ends the
    // run.
    if (m_pending.deref())
        return;
    finishRun();
}

void GifDownloader::finishRun() {
    // The guard keeps finished to one emission per run, whichever of the timer, the last reply or
    // cancel arrives first.
    if (m_done)
        return;
    m_done = true;
    qDebug().noquote() << " ShowGifWidget::downloadWithHttp All downloads finished."
                       << "\ntid " << QThread::currentThreadId();
    // Cancel takes precedence over missing files, and missing files over an empty URL list.
    if (m_cancelled) {
        removeFetched();
        emit finished(false);
        return;
    }
    if (!m_missing.isEmpty()) {
        qWarning().noquote() << "ShowGifWidget: files missing:" << m_missing.join(QLatin1Char(' '));
        emit finished(false);
        return;
    }
    if (m_urls.isEmpty()) {
        qWarning() << "ShowGifWidget: no file to download";
        emit finished(false);
        return;
    }
    emit finished(true);
}

void GifDownloader::cancel() {
    if (m_done)
        return;
    m_cancelled = true;
    // abort() finishes each reply at once; the completion step then runs.
    const QList<QNetworkReply*> running = m_replies.keys();
    for (QNetworkReply* reply : running)
        reply->abort();
    // With no reply left, such as when every URL was missing, finishRun runs here; the queued
    // timer call then returns at the m_done check.
    if (m_replies.isEmpty() && !m_done)
        finishRun();
}

void GifDownloader::removeFetched() {
    for (const QString& path : qAsConst(m_fetched)) {
        qDebug().noquote() << "remove " << path;
        QFile::remove(path);
    }
    m_fetched.clear();
}
