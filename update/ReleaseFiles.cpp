/*
 * Maps release file URLs to local paths in a folder and removes or checks those local copies. Each
 * file name is the URL's last segment, joined to the folder through SafeFileName; an empty path
 * means the name gave no usable path.
 */
#include "update/ReleaseFiles.h"

#include "net/SafeFileName.h"
#include "platform/RegularFile.h"

#include <QFile>

QString ReleaseFiles::localPath(const QString& directory, const QString& url) {
    return SafeFileName::join(directory, SafeFileName::lastSegment(url));
}

void ReleaseFiles::removeLocal(const QString& directory, const QStringList& urls) {
    for (const QString& url : urls) {
        const QString path = localPath(directory, url);
        // An empty path is skipped, so nothing is removed for a name that gave no path.
        if (!path.isEmpty() && QFile::exists(path))
            QFile::remove(path);
    }
}

QString ReleaseFiles::firstBadFile(const QString& directory, const QStringList& urls, const QList<qint64>& limits) {
    // An empty list returns "-" rather than empty text, so callers treat it as a failure.
    if (urls.isEmpty())
        return QStringLiteral("-");
    for (int i = 0; i < urls.size(); ++i) {
        const QString name = SafeFileName::lastSegment(urls.at(i));
        const QString path = localPath(directory, urls.at(i));
        // For limits {A, B} and three URLs, the third file gets B; with no limits at all, 0 is
        // passed to the check.
        const qint64 limit = limits.isEmpty() ? 0 : limits.value(i, limits.last());
        if (path.isEmpty())
            return name;
        if (RegularFile::check(path, limit) != RegularFile::Status::Ok)
            return name;
        // A zero-size file fails even when the regular-file check passes.
        if (QFile(path).size() <= 0)
            return name;
    }
    return QString();
}
