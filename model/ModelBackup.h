#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThread>

// A full export of the attached transmitter's models (every used slot and
// the system data) into a dated model file in the data tree's Backup folder
// (beside File). Only the newest Keep files of one transmitter are kept.
// Runs the model-list read and the export on its own thread, one after the
// other, and reports like the other device workers.
class ModelBackup : public QThread {
    Q_OBJECT
public:
    static constexpr int Keep = 10;

    // directory: where the file goes; empty = backupDirectory().
    explicit ModelBackup(const QString& directory = QString(), QObject* parent = nullptr);

    // The Backup folder beside the File folder of the current data tree.
    static QString backupDirectory();
    // The file-name prefix of one transmitter: its model name and, when the
    // identity record has one, its UID (both made safe for a file name).
    static QString devicePrefix(const QString& deviceName, const QString& uid);
    // prefix_yyyyMMdd-HHmmss.kvdll
    static QString fileName(const QString& prefix, const QDateTime& when);
    // Removes all but the newest `keep` backups of `prefix` in `directory`
    // (newest by the time in their names); returns the names removed.
    static QStringList prune(const QString& directory, const QString& prefix, int keep = Keep);

    // The failure text; "%1" receives the reason of the failed step.
    void setErrorFormat(const QString& format) { m_errorFormat = format; }
    // The file written by the last successful run.
    QString writtenPath() const { return m_written; }

signals:
    void sendProgress(int percent);
    void sendError(QString message);
    void sendCusse(QString message);

protected:
    void run() override;

private:
    QString m_directory;
    QString m_errorFormat;
    QString m_written;
};
