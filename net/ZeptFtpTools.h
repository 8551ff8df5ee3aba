#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class DownloadControl;

// The transfer object: synchronises server files into a local directory
// (download only when the local time stamp differs) and uploads attachments.
// The file server (primary, or secondary under the server-selection flag)
// is chosen when the object is created; uploads choose it each time.
class ZeptFtpTools : public QObject {
    Q_OBJECT
public:
    static constexpr int FileInfoTimeoutMs = 10000;

    static ZeptFtpTools* instance();
    explicit ZeptFtpTools(QObject* parent = nullptr);

    // Queues the server paths and processes them in order; DownloadFinished(0)
    // follows when the whole queue is done. A failed query or download stops
    // the queue without the signal (logged). A call while a synchronisation
    // runs (from its first request to its end) is refused and logged.
    void downLoadFiles(const QString& localDirectory, const QStringList& serverPaths);
    bool isSynchronising() const { return m_syncing; }

    // Time stamp, an unused field and the download address of a server file;
    // empty on failure or after FileInfoTimeoutMs.
    QStringList queryFileInformation(const QString& serverPath);
    static QStringList parseFileInformation(const QString& body);

    // Server path of the stored file; empty on failure.
    QString uploadFile(const QString& ext, const QString& uploadPath, const QString& filePath);
    // Server paths of all files, each preceded by three blanks.
    QString uploadAttachments(const QStringList& files, const QString& subPath);

    QStringList queue() const { return m_queue; }
    DownloadControl* downloadControl() const { return m_control; }

    // Upload: extension after the last "." of the file name (empty when none).
    static QString extensionOf(const QString& filePath);

signals:
    void DownloadFinished(int type);

public slots:
    void downLoadFileList();

private:
    void processQueue();
    void onDownloadFailed();
    void stop(const QString& why);
    void finishSynchronisation();

    QString m_fileInfoBase;
    QString m_localDirectory;
    QStringList m_queue;
    DownloadControl* m_control;
    bool m_syncing = false;
};
