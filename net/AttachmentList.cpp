/*
 * Attachment checks as plain static computations with no shared state; each call stands alone.
 */
#include "net/AttachmentList.h"

#include <QFile>

qint64 AttachmentList::totalSize(const QStringList& files) {
    qint64 total = 0;
    for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            total += file.size();
    }
    return total;
}

QString AttachmentList::fileName(const QString& path) {
    // lastIndexOf gives -1 when neither separator occurs, so cut + 1 is 0 and the whole path comes
    // back; for a/b\c.txt the backslash at 3 wins and "c.txt" is returned.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString AttachmentList::folderName(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-' || u == '_')
            out += c;
    }
    return out;
}
