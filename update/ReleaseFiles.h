#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The local copies of a release's files in the data tree's file folder.
// An update starts only when every expected file is there, not empty and
// within its size bound; anything else is removed so that no later update
// takes a partial or stale copy.
class ReleaseFiles {
public:
    static constexpr qint64 ReceiverImageLimit = 3000000;

    // The local path of a URL's file in `directory` (empty for an unsafe name).
    static QString localPath(const QString& directory, const QString& url);
    // Removes the local copies of every URL's file.
    static void removeLocal(const QString& directory, const QStringList& urls);
    // The name of the first file that is missing, empty or above its limit
    // (limits[i] bounds urls[i]; a missing limit means the last one given);
    // empty text when every file is fine.
    static QString firstBadFile(const QString& directory, const QStringList& urls, const QList<qint64>& limits);
};
