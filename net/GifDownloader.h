#pragma once

#include <QAtomicInt>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// The work of the download window: fetches every URL of the list in
// parallel into the target directory (file name = the URL's last segment).
// Each file is written to a temporary file and replaces the target only when
// it arrived whole. finished(true) when every file arrived; finished(false)
// when any is missing (named in the log) or on cancel. A file larger than
// download/maxBytes, or than the free space, is abandoned as missing.
class GifDownloader : public QObject {
    Q_OBJECT
public:
    // The network waits for the disk instead of piling up in memory.
    static constexpr qint64 ReadBufferBytes = 1 << 20;

    explicit GifDownloader(QObject* parent = nullptr);
    ~GifDownloader() override;

    void setTargetDirectory(const QString& directory) { m_targetDirectory = directory; }
    QString targetDirectory() const { return m_targetDirectory; }
    void setUrls(const QStringList& urls) { m_urls = urls; }
    QStringList urls() const { return m_urls; }

    // Refused (logged) while a run is in progress, up to its finished().
    void start();
    // Aborts the running requests and removes the files this run fetched.
    void cancel();

    bool isRunning() const { return m_pending.loadAcquire() > 0; }
    bool isCancelled() const { return m_cancelled; }
    // URLs whose file did not arrive whole in the last run.
    QStringList missing() const { return m_missing; }
    // Local paths written by the last run.
    QStringList fetched() const { return m_fetched; }

signals:
    void finished(bool complete);

private:
    struct Pending {
        QString localPath;
        QString url;
        QSaveFile* file = nullptr;
        bool writeFailed = false;
        bool sizeChecked = false;
    };

    bool sizeAcceptable(QNetworkReply* reply, Pending& p, qint64 incoming);

    void onReadyRead(QNetworkReply* reply);
    void onReplyFinished(QNetworkReply* reply);
    void removeFetched();
    void finishRun();

    QNetworkAccessManager* m_manager;
    QAtomicInt m_pending;
    QHash<QNetworkReply*, Pending> m_replies;
    QString m_targetDirectory;
    QStringList m_urls;
    bool m_cancelled = false;
    bool m_done = true;
    qint64 m_maxBytes = 0;
    QStringList m_missing;
    QStringList m_fetched;
};
