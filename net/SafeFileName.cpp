#include "net/SafeFileName.h"

#include <QDebug>
#include <QStringList>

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
    // Windows opens a device, not a file, for these names, with or without an extension,
    // and drops trailing dots and blanks (so "a." would be another file's name).
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                     QStringLiteral("NUL")};
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (devices.contains(stem))
        return false;
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
        stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9'))
        return false;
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
