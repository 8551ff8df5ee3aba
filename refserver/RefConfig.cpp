/*
 * Loads an INI file into a flat key-to-text map and reads typed values from it, each reader
 * falling back when the key is missing or its text does not parse. Keys keep QSettings' group/key
 * form, which keysOf relies on.
 */
#include "refserver/RefConfig.h"

#include <QFileInfo>
#include <QSettings>

bool RefConfig::load(const QString& path) {
    if (!QFileInfo(path).isReadable())
        return false;
    QSettings s(path, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    if (s.status() != QSettings::NoError)
        return false;
    // Loaded keys are inserted over what the map already holds, so values from set survive only
    // for keys the file lacks.
    for (const QString& k : s.allKeys()) {
        const QVariant v = s.value(k);
        // QSettings turns "a, b" into a string list; keep the text form.
        m_values.insert(k, v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(','))
                                                            : v.toString());
    }
    m_path = path;
    return true;
}

void RefConfig::set(const QString& key, const QString& value) {
    m_values.insert(key, value);
}

QString RefConfig::value(const QString& key, const QString& fallback) const {
    auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? fallback : it.value();
}

bool RefConfig::has(const QString& key) const {
    return m_values.contains(key);
}

QStringList RefConfig::list(const QString& key) const {
    QStringList out;
    // Items are trimmed and empty ones dropped, so "a, ,b," gives a and b.
    for (const QString& item : value(key).split(QLatin1Char(','))) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool RefConfig::flag(const QString& key, bool fallback) const {
    const QString v = value(key).trimmed().toLower();
    if (v.isEmpty())
        return fallback;
    // Any other non-empty text, such as "no" or "2", reads as false rather than as the fallback.
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") ||
           v == QLatin1String("on");
}

int RefConfig::number(const QString& key, int fallback) const {
    bool ok = false;
    const int n = value(key).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

QStringList RefConfig::keysOf(const QString& group) const {
    QStringList out;
    const QString prefix = group + QLatin1Char('/');
    // Keys below a nested group keep the rest of their path, e.g. "g/a/b" listed under "g" gives
    // "a/b".
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        if (it.key().startsWith(prefix))
            out << it.key().mid(prefix.size());
    out.sort();
    return out;
}
