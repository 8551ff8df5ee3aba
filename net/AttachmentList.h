#pragma once

#include <QString>
#include <QStringList>

// Attachment rules shared by the repair and feedback pages: the size limit
// of one list and the names of server folders built from ids and numbers.
class AttachmentList {
public:
    static constexpr qint64 MaxTotalBytes = 52428800; // 50 MiB

    // Sum of the sizes of the files; a file that cannot be read counts 0.
    static qint64 totalSize(const QStringList& files);
    // True when the files together stay within MaxTotalBytes.
    static bool fits(const QStringList& files) { return totalSize(files) <= MaxTotalBytes; }
    // The text after the last "/" (or "\") of a path.
    static QString fileName(const QString& path);
    // Only ASCII letters, digits, "-" and "_" survive: a server folder name
    // can never climb out of its parent or carry query characters.
    static QString folderName(const QString& text);
};
