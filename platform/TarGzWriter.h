#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Builds a gzip-compressed tar archive (POSIX ustar) in memory: regular files
// only, mode 0644, the folders implied by their names. Names must be
// relative, at most 99 bytes and free of ".." parts.
class TarGzWriter {
public:
    explicit TarGzWriter(const QDateTime& mtime = QDateTime::currentDateTimeUtc());

    // False (and nothing added) for a name the format or safety rules refuse.
    bool addFile(const QString& name, const QByteArray& data);
    // The finished archive, gzip-compressed.
    QByteArray finish() const;
    // The same archive uncompressed.
    QByteArray tar() const;

    static QByteArray gzip(const QByteArray& data, quint32 mtime);

private:
    QByteArray header(const QByteArray& name, qint64 size) const;

    QByteArray m_tar;
    quint32 m_mtime;
};
