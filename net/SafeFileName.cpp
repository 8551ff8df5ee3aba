#include "net/SafeFileName.h"

#include <QDebug>

QString SafeFileName::lastSegment(const QString& urlOrPath) {
    return urlOrPath.mid(urlOrPath.lastIndexOf(QLatin1Char('/')) + 1);
}

bool SafeFileName::isSafe(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Separators, drive letters and what Windows refuses in a file name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('?') ||
            c == QLatin1Char('*') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|') ||
            c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString SafeFileName::join(const QString& directory, const QString& name) {
    if (!isSafe(name)) {
        qWarning().noquote() << "refused unsafe file name:" << name;
        return QString();
    }
    QString dir = directory;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name;
}
