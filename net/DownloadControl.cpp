/*
 * Drives a segmented download. StartFileDownload guards against re-entry; start checks the name,
 * the size from a HEAD request, the configured limit and the free space, then opens a QSaveFile
 * and starts one Download per range. Each part's DownloadFinished reaches SubPartFinished, and
 * once all parts have reported, complete commits the file and sets its times, or fail discards it.
 * m_busy stays true until one of the final signals.
 */
#include "net/DownloadControl.h"

#include "app/DeployConfig.h"
#include "net/BlockingHttp.h"
#include "net/Download.h"
#include "net/ModifyFileDateTime.h"
#include "net/SafeFileName.h"

#include <QDateTime>
#include <QDebug>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>

DownloadControl::DownloadControl(QObject* parent) : QObject(parent) {}

DownloadControl::~DownloadControl() {
    for (const QPointer<Download>& d : m_downloads)
        delete d.data();
    delete m_file; // an uncommitted temporary file is discarded
}

QVector<QPair<qint64, qint64>> DownloadControl::partRanges(qint64 size, int parts) {
    QVector<QPair<qint64, qint64>> ranges;
    for (int i = 0; i < parts; ++i) {
        // Neighbouring ranges overlap by two bytes: for size 100 and 3 parts, the parts get 0-33,
        // 32-66 and 65-100. The last range reaches one byte past the end, which Download limits to
        // the file size.
        const qint64 first = i == 0 ? 0 : qMax<qint64>(0, size * i / parts - 1);
        const qint64 last = size * (i + 1) / parts;
        ranges.append(qMakePair(first, last));
    }
    return ranges;
}

QString DownloadControl::fileNameForUrl(const QString& url) {
    const QString name = QUrl(url).fileName();
    // A URL without a file name, such as one ending in a slash, is saved as index.html.
    return name.isEmpty() ? QStringLiteral("index.html") : name;
}

qint64 DownloadControl::maxBytes() {
    const QString text = DeployConfig::instance().value(QStringLiteral("download/maxBytes"));
    if (text.isEmpty())
        return DefaultMaxBytes;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // A malformed or non-positive setting falls back to the default instead of blocking every
    // download.
    if (!ok || v <= 0) {
        qWarning().noquote() << "download/maxBytes: not a positive number of bytes, using" << DefaultMaxBytes;
        return DefaultMaxBytes;
    }
    return v;
}

bool DownloadControl::StartFileDownload(const QString& url, int parts, const QString& directory) {
    // The HEAD request below runs a local event loop, in which anything may
    // call here again: the guard holds from now until the final signal.
    if (m_busy) {
        qWarning() << "StartFileDownload: a download is already running";
        return false;
    }
    m_busy = true;
    // Only a start that failed clears the guard here; a start that succeeded clears it in complete
    // or fail.
    const bool started = start(url, parts, directory);
    if (!started)
        m_busy = false;
    return started;
}

bool DownloadControl::start(const QString& url, int parts, const QString& directory) {
    m_parts = qMax(1, parts);
    m_finishedParts = 0;
    m_failed = false;
    m_url = url;
    // Earlier parts delete themselves through deleteLater after DownloadFinished, so only the
    // guarded pointers are dropped here.
    m_downloads.clear();

    // A name that cannot be used locally fails before any request.
    m_path = SafeFileName::join(directory, fileNameForUrl(url));
    if (m_path.isEmpty())
        return false;
    const BlockingHttp::Result head = BlockingHttp::head(QUrl(url), HeadTimeoutMs);
    // Without a Content-Length the file cannot be split into ranges, so this fails just like an
    // error.
    if (!head.ok() || head.contentLength < 0) {
        qDebug().noquote() << "StartFileDownload: HEAD failed:" << (head.timedOut ? QStringLiteral("timed out") : head.errorText)
                           << "status" << head.status;
        return false;
    }
    m_totalSize = head.contentLength;
    qDebug() << "The file size is: " << m_totalSize;
    const qint64 limit = maxBytes();
    if (m_totalSize > limit) {
        qWarning().noquote() << "StartFileDownload: file of" << m_totalSize << "bytes exceeds download/maxBytes"
                             << limit;
        return false;
    }
    // Finding the file system reads the mount table; a small file that does
    // not fit fails at its write just as safely.
    const QStorageInfo storage = m_totalSize > FreeSpaceCheckBytes ? QStorageInfo(directory) : QStorageInfo();
    if (storage.isValid() && m_totalSize > storage.bytesAvailable()) {
        qWarning().noquote() << "StartFileDownload: file of" << m_totalSize << "bytes does not fit into"
                             << storage.bytesAvailable() << "free bytes of" << directory;
        return false;
    }

    m_file = new QSaveFile(m_path);
    // The parts write whole chunks at their own offsets: a write buffer
    // would only be flushed by the next part's seek.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qWarning().noquote() << "StartFileDownload: cannot create" << m_path << m_file->errorString();
        delete m_file;
        m_file = nullptr;
        return false;
    }
    qDebug() << "Start download file";

    // An empty file needs no part; complete runs from the event loop, so the caller gets true
    // before the finished signal.
    if (m_totalSize == 0) {
        QTimer::singleShot(0, this, &DownloadControl::complete);
        return true;
    }
    const QVector<QPair<qint64, qint64>> ranges = partRanges(m_totalSize, m_parts);
    for (int i = 0; i < ranges.size(); ++i) {
        auto* part = new Download(i + 1, this);
        connect(part, &Download::DownloadFinished, this, &DownloadControl::SubPartFinished);
        // Each part deletes itself after reporting; m_downloads holds QPointers so that abort
        // skips the parts that are gone.
        connect(part, &Download::DownloadFinished, part, &QObject::deleteLater);
        m_downloads << part;
        part->StartDownload(url, m_file, ranges[i].first, ranges[i].second, m_totalSize);
    }
    return true;
}

void DownloadControl::abort() {
    for (const QPointer<Download>& d : m_downloads)
        if (d)
            d->abort();
}

void DownloadControl::SubPartFinished() {
    auto* part = qobject_cast<Download*>(sender());
    // Only the first failure aborts the rest; the aborted parts still report, so the count still
    // reaches m_parts.
    if (part && !part->succeeded() && !m_failed) {
        m_failed = true;
        abort(); // the copy is lost anyway; stop the other parts
    }
    if (++m_finishedParts < m_parts)
        return;
    if (m_failed)
        fail();
    else
        complete();
}

void DownloadControl::complete() {
    // commit replaces the target only now, so a failed download or commit leaves any previous file
    // in place.
    if (!m_file->commit()) {
        qWarning().noquote() << "Download cannot replace" << m_path << m_file->errorString();
        delete m_file;
        m_file = nullptr;
        m_busy = false;
        emit FileDownloadFailed();
        return;
    }
    delete m_file;
    m_file = nullptr;
    // m_timeStamp is parsed with TimeStampFormat; an empty or unmatched text gives an invalid
    // QDateTime, which is passed on unchanged.
    const QDateTime modified = QDateTime::fromString(m_timeStamp, QLatin1String(TimeStampFormat));
    const QDateTime accessed = QDateTime::currentDateTime();
    qDebug().noquote() << "ModifyFileDateTime" << m_path << modified.toString(QLatin1String(TimeStampFormat))
                       << accessed.toString(QLatin1String(TimeStampFormat));
    qDebug() << "ChangeFileDateTime:" << ModifyFileDateTime(m_path, modified, accessed);
    // The signal may start the next download, which replaces m_url.
    const QString finishedName = fileNameForUrl(m_url);
    m_busy = false;
    emit FileDownloadFinished();
    qDebug().noquote() << "Download finished: " << finishedName;
}

void DownloadControl::fail() {
    // cancelWriting marks the save as failed, so the temporary file goes away with the object and
    // the target stays untouched.
    m_file->cancelWriting();
    delete m_file;
    m_file = nullptr;
    qDebug().noquote() << "Download failed, previous file kept: " << m_path;
    m_busy = false;
    emit FileDownloadFailed();
}
