#pragma once

#include <QObject>
#include <QString>

class QFileDevice;
class QNetworkAccessManager;
class QNetworkReply;

// One ranged part of a segmented download: GETs bytes first..last and writes
// them at their own offsets into the shared destination file.
class Download : public QObject {
    Q_OBJECT
public:
    // Abandons a part that receives nothing for this long.
    static constexpr int StallTimeoutMs = 10000;
    static constexpr qint64 ReadBufferBytes = 1 << 20;
    static constexpr int ChunkBytes = 256 * 1024;
    // Written data handed to the disk while the part still runs, so that
    // the sync at the end of the download has little left to wait for.
    static constexpr qint64 WritebackBytes = 1024 * 1024;

    explicit Download(int index, QObject* parent = nullptr);
    ~Download() override;

    // Does nothing when file is null. `size` (when known, else -1) tells how
    // many bytes the range holds so that a short or unranged reply is caught.
    void StartDownload(const QString& url, QFileDevice* file, qint64 first, qint64 last, qint64 size = -1);
    void abort();

    int index() const { return m_index; }
    qint64 written() const { return m_written; }
    // The part arrived whole and was written.
    bool succeeded() const { return m_succeeded; }

    // Whether a Content-Range header names exactly bytes first..last of a
    // file of `size` bytes (size -1: any total).
    static bool contentRangeMatches(const QByteArray& header, qint64 first, qint64 last, qint64 size);

signals:
    void DownloadFinished();

public slots:
    void FinishedSlot();
    void HttpReadyRead();

private:
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    QFileDevice* m_file = nullptr;
    int m_index;
    qint64 m_written = 0;
    qint64 m_writtenBack = 0; // of m_written, handed to the disk already
    qint64 m_first = 0;
    qint64 m_last = 0;
    qint64 m_size = -1;
    qint64 m_expected = -1;
    QByteArray m_buffer; // reused for every chunk read
    bool m_writeFailed = false;
    bool m_succeeded = false;
    bool m_rangeChecked = false;
};
