#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

// Deployment configuration: server addresses, database account, SMS keys,
// geolocation host, mail host, upload token. Read from one INI file and
// overridden by environment variables; nothing here is compiled in.
//
// File: $KORVEX_CONFIG, else $XDG_CONFIG_HOME/korvex/korvex.ini (default
// ~/.config/korvex/korvex.ini), else korvex.ini beside the executable.
// Environment: KORVEX_<GROUP>_<KEY> in upper case overrides "group/key"
// (for example KORVEX_DB_PASSWORD overrides db/password).
// The key list is documented in docs/configuration.md.
class DeployConfig {
public:
    static DeployConfig& instance();

    QString value(const QString& key, const QString& fallback = QString()) const;
    // A whole number; a value that is not one is logged and `fallback` used.
    int intValue(const QString& key, int fallback) const;
    // "true"/"false" (also 1/0, yes/no, on/off); anything else is logged
    // and `fallback` used.
    bool boolValue(const QString& key, bool fallback) const;
    // A service base address: an http(s) URL, ending in "/" (added when
    // missing). Empty, with a warning in the log, when unusable.
    QString baseAddress(const QString& key) const;
    // Explicit override (command-line tool, tests); wins over file and environment.
    void set(const QString& key, const QString& value);
    // Loads a file in place of the default search; returns false if unreadable.
    bool load(const QString& path);
    QString loadedPath() const;
    void clear();

    // Keys whose values must never reach a log line.
    static bool isSecret(const QString& key);
    // Replaces every configured secret value occurring in text by "***".
    QString redact(const QString& text) const;

    static QString environmentName(const QString& key);

    // Reads an INI file: "[group]" lines and "key=value" lines, read as
    // "group/key". A value is taken as written (commas included); one in
    // double quotes loses them and its \" and \\ escapes. Lines starting
    // with ";" or "#" are comments. False when the file cannot be read.
    static bool readIni(const QString& path, QHash<QString, QString>* out);

private:
    DeployConfig();
    void loadDefaultLocked();
    // Logs one warning per key and value.
    void warnUnusable(const QString& key, const QString& why) const;

    mutable QMutex m_mutex;
    QHash<QString, QString> m_file;
    QHash<QString, QString> m_overrides;
    QString m_path;
    // The secret values, collected on first use and after every change: the
    // debug handler masks each log line, so this must not walk the
    // configuration and the environment every time.
    mutable QStringList m_secrets;
    mutable bool m_secretsKnown = false;
    mutable QHash<QString, QString> m_warned;
};
