#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The reference services' own settings: an INI file (UTF-8) plus overrides
// from the command line (--set group/key=value) and from the control
// request /_ref/set. Keys are listed in refserver/README.md.
class RefConfig {
public:
    bool load(const QString& path);
    QString loadedPath() const { return m_path; }
    void set(const QString& key, const QString& value);
    QString value(const QString& key, const QString& fallback = QString()) const;
    bool has(const QString& key) const;
    // Comma-separated list; blanks around items are dropped, empty items skipped.
    QStringList list(const QString& key) const;
    bool flag(const QString& key, bool fallback) const;
    int number(const QString& key, int fallback) const;
    // Every key starting with prefix + "/" (the group's keys, without prefix).
    QStringList keysOf(const QString& group) const;

private:
    QHash<QString, QString> m_values;
    QString m_path;
};
