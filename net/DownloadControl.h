#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

class Download;
class QSaveFile;

// A segmented download: asks the file's size with HEAD, fetches it in ranged
// parts that run in parallel, and stamps the finished file with the server's
// time stamp. The parts write into a temporary file that replaces the target
// only when every part arrived whole; a failed download leaves the previous
// file untouched.
class DownloadControl : public QObject {
    Q_OBJECT
public:
    static constexpr int HeadTimeoutMs = 10000;
    static constexpr const char* TimeStampFormat = "yyyy-MM-dd hh:mm:ss";

    explicit DownloadControl(QObject* parent = nullptr);
    ~DownloadControl() override;

    // Time stamp ("yyyy-MM-dd hh:mm:ss", local time) set on the next finished file.
    void setServerTimeStamp(const QString& stamp) { m_timeStamp = stamp; }
    QString serverTimeStamp() const { return m_timeStamp; }

    // Largest file taken when download/maxBytes is not configured.
    static constexpr qint64 DefaultMaxBytes = qint64(512) * 1024 * 1024;
    // Files above this size are checked against the free space before the download.
    static constexpr qint64 FreeSpaceCheckBytes = 1024 * 1024;

    // Starts the download; false (and no signal) when it could not start:
    // already running (from the HEAD request to the final signal), HEAD
    // failed or timed out, unusable file name, a size beyond
    // download/maxBytes or beyond the free space of the directory, or the
    // file could not be created. Otherwise exactly one of
    // FileDownloadFinished and FileDownloadFailed follows.
    bool StartFileDownload(const QString& url, int parts, const QString& directory);
    void abort();

    bool isRunning() const { return m_busy; }
    // download/maxBytes, DefaultMaxBytes when absent or unusable.
    static qint64 maxBytes();
    qint64 totalSize() const { return m_totalSize; }
    QString destinationPath() const { return m_path; }

    // Byte ranges of the parts: part i (0-based) runs from size*i/parts - 1
    // (0 for the first) to size*(i+1)/parts; neighbours overlap by two bytes.
    static QVector<QPair<qint64, qint64>> partRanges(qint64 size, int parts);
    // The file-name part of the URL's path, "index.html" when that is empty.
    static QString fileNameForUrl(const QString& url);

signals:
    void FileDownloadFinished();
    void FileDownloadFailed();

public slots:
    void SubPartFinished();

private:
    bool start(const QString& url, int parts, const QString& directory);
    void complete();
    void fail();

    int m_parts = 0;
    int m_finishedParts = 0;
    qint64 m_totalSize = 0;
    QString m_url;
    QSaveFile* m_file = nullptr;
    QString m_path;
    QString m_timeStamp;
    bool m_failed = false;
    bool m_busy = false;
    QList<QPointer<Download>> m_downloads;
};
