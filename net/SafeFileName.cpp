#include "net/SafeFileName.h"

#include <QDebug>

QString SafeFileName::lastSegment(const QString& urlOrPath) {
    QString s = urlOrPath;
    const int q = s.indexOf(QLatin1Char('?'));
    if (q >= 0)
        s.truncate(q);
    const int h = s.indexOf(QLatin1Char('#'));
    if (h >= 0)
        s.truncate(h);
    return s.mid(s.lastIndexOf(QLatin1Char('/')) + 1);
}

bool SafeFileName::isSafe(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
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
