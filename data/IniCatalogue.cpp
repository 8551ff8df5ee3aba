#include "data/IniCatalogue.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

IniCatalogue::IniCatalogue(const QString& path, const char* codec)
    : m_settings(path, QSettings::IniFormat), m_exists(QFileInfo(path).isFile()) {
    m_settings.setIniCodec(codec);
}

QString IniCatalogue::text(const QString& key) const {
    const QVariant v = m_settings.value(key);
    // The INI reader splits unquoted values at commas; the catalogue means the whole text.
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

int IniCatalogue::integer(const QString& key) const {
    bool ok = false;
    const int v = text(key).trimmed().toInt(&ok);
    return ok ? v : 0;
}

int IniCatalogue::largestIndex(const QString& group) const {
    // Keys of the group look like name%1 (releases) or, for the top level,
    // whole groups named Direct%1; the largest trailing number bounds the count.
    static const QRegularExpression trailing(QStringLiteral("(\\d+)$"));
    int largest = 0;
    const QStringList keys = group.isEmpty() ? m_settings.childGroups() : [&] {
        QSettings& s = const_cast<QSettings&>(m_settings);
        s.beginGroup(group);
        const QStringList k = s.childKeys();
        s.endGroup();
        return k;
    }();
    for (const QString& k : keys) {
        const QRegularExpressionMatch m = trailing.match(k);
        if (m.hasMatch()) {
            bool ok = false;
            const int v = m.captured(1).right(9).toInt(&ok);
            if (ok && v > largest)
                largest = v;
        }
    }
    return largest;
}

int IniCatalogue::count(const QString& key, const QString& group) const {
    const int n = integer(key);
    if (n <= 0)
        return 0;
    if (n <= CountSlack)
        return n;
    const int limit = qMax(largestIndex(group), 0) + CountSlack;
    if (n > limit) {
        qWarning().noquote() << "catalogue count cut down:" << key << n << "->" << limit;
        return limit;
    }
    return n;
}
