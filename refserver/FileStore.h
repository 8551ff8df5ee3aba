#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

// The files the services hand out: the data set's "files" tree (catalogues,
// pictures, firmware, documents) and the upload directory. Catalogue-like
// text files (.ini, .txt, .csv) of the data set may contain the token
// "@BASE@", replaced by the server's base address when served, so one data
// set works on any port; their size, MD5 and ranges refer to that rendering.
class FileStore {
public:
    enum Root { Files, Uploads };

    struct Entry {
        bool exists = false;
        Root root = Files;
        QString relativePath; // below the root, "/"-separated
        QString diskPath;
        bool rendered = false; // served from memory after token replacement
        QByteArray content;    // rendered content only
        qint64 size = 0;
        QDateTime modified;    // local time of the file on disk
    };

    FileStore(const QString& dataDir, const QString& uploadDir, const QString& baseUrl);

    QString filesDir() const { return m_filesDir; }
    QString uploadDir() const { return m_uploadDir; }
    QString baseUrl() const { return m_baseUrl; }

    Entry lookup(Root root, const QString& relativePath);
    QString md5(const Entry& entry);
    QString urlFor(Root root, const QString& relativePath) const;
    // Every regular file below the files tree, relative, sorted.
    QStringList allFiles() const;

    // Cleans a client-supplied relative path; false when it leaves its root.
    static bool cleanRelative(const QString& in, QString* out);

private:
    struct Cached {
        QDateTime modified;
        qint64 diskSize = -1;
        QByteArray content;
        QString md5;
    };
    Cached& cacheFor(const QString& diskPath, const QDateTime& modified, qint64 diskSize);

    QString m_filesDir;
    QString m_uploadDir;
    QString m_baseUrl;
    QHash<QString, Cached> m_cache;
};
