/*
 * Maps relative paths to files under two roots and keeps a cache, per resolved disk path, of
 * rendered text and MD5 sums. lookup cleans the path and refuses spool files and anything that
 * resolves outside its root. For .ini, .txt and .csv files of the files root it renders the
 * content once, with @BASE@ replaced. md5 then hashes either that rendering or the file on disk.
 */
#include "refserver/FileStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

FileStore::FileStore(const QString& dataDir, const QString& uploadDir, const QString& baseUrl)
    : m_filesDir(QDir(dataDir).absoluteFilePath(QStringLiteral("files"))),
      m_uploadDir(QDir(uploadDir).absolutePath()), m_baseUrl(baseUrl) {}

// Backslashes count as separators, empty and '.' parts are dropped, and any '..' part refuses the
// whole path. So 'a\.\b//c' becomes a/b/c, while 'a/../b' fails.
bool FileStore::cleanRelative(const QString& in, QString* out) {
    QStringList parts;
    for (const QString& p : QString(in).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
        if (p.isEmpty() || p == QLatin1String("."))
            continue;
        if (p == QLatin1String(".."))
            return false;
        parts << p;
    }
    *out = parts.join(QLatin1Char('/'));
    return true;
}

static bool isRenderedType(const QString& path) {
    const QString s = QFileInfo(path).suffix().toLower();
    return s == QLatin1String("ini") || s == QLatin1String("txt") || s == QLatin1String("csv");
}

FileStore::Cached& FileStore::cacheFor(const QString& diskPath, const QDateTime& modified, qint64 diskSize) {
    Cached& c = m_cache[diskPath];
    // A changed time stamp or disk size throws away both the rendered content and the MD5.
    if (c.modified != modified || c.diskSize != diskSize) {
        c = Cached();
        c.modified = modified;
        c.diskSize = diskSize;
    }
    return c;
}

FileStore::Entry FileStore::lookup(Root root, const QString& relativePath) {
    Entry e;
    e.root = root;
    QString rel;
    if (!cleanRelative(relativePath, &rel) || rel.isEmpty())
        return e;
    e.relativePath = rel;
    const QString rootDir = root == Files ? m_filesDir : m_uploadDir;
    const QFileInfo fi(QDir(rootDir).filePath(rel));
    if (!fi.isFile() || fi.fileName().startsWith(QLatin1String(".spool-")))
        return e;
    // A link inside the tree may point anywhere: serve only what resolves
    // to a place inside the root, and from that resolved place.
    const QString canonicalRoot = QFileInfo(rootDir).canonicalFilePath();
    e.diskPath = fi.canonicalFilePath();
    // Appending '/' stops a sibling such as files2 from passing as inside files.
    if (canonicalRoot.isEmpty() || !e.diskPath.startsWith(canonicalRoot + QLatin1Char('/')))
        return e;
    e.exists = true;
    e.modified = fi.lastModified();
    e.size = fi.size();
    if (root == Files && isRenderedType(rel)) {
        Cached& c = cacheFor(e.diskPath, e.modified, e.size);
        // The file is read and rendered only when the cache holds no content for this version of
        // it.
        if (c.content.isNull()) {
            QFile f(e.diskPath);
            if (!f.open(QIODevice::ReadOnly)) {
                e.exists = false;
                return e;
            }
            c.content = f.readAll();
            c.content.replace("@BASE@", m_baseUrl.toUtf8());
        }
        e.rendered = true;
        e.content = c.content;
        // The size reported is the rendered length, which differs from the disk size wherever
        // @BASE@ was replaced.
        e.size = c.content.size();
    }
    return e;
}

QString FileStore::md5(const Entry& entry) {
    if (!entry.exists)
        return QString();
    if (entry.rendered)
        return QString::fromLatin1(QCryptographicHash::hash(entry.content, QCryptographicHash::Md5).toHex());
    const QFileInfo fi(entry.diskPath);
    // The cache entry is keyed on the current disk state, so a file changed since lookup gets a
    // fresh hash.
    Cached& c = cacheFor(entry.diskPath, fi.lastModified(), fi.size());
    if (c.md5.isEmpty()) {
        QFile f(entry.diskPath);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        QCryptographicHash h(QCryptographicHash::Md5);
        h.addData(&f); // reads in blocks
        c.md5 = QString::fromLatin1(h.result().toHex());
    }
    return c.md5;
}

QString FileStore::urlFor(Root root, const QString& relativePath) const {
    // Each segment is encoded on its own so that the '/' separators survive. Example: 'a b/c#d'
    // becomes a%20b/c%23d.
    QString url = m_baseUrl + (root == Files ? QStringLiteral("files/") : QStringLiteral("uploads/"));
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    QStringList enc;
    for (const QString& p : parts)
        enc << QString::fromLatin1(QUrl::toPercentEncoding(p));
    return url + enc.join(QLatin1Char('/'));
}

QStringList FileStore::allFiles() const {
    QStringList out;
    QDirIterator it(m_filesDir, QDir::Files, QDirIterator::Subdirectories);
    const QDir root(m_filesDir);
    while (it.hasNext())
        out << root.relativeFilePath(it.next());
    out.sort();
    return out;
}
