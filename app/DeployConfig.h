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
    int intValue(const QString& key, int fallback) const;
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

private:
    DeployConfig();
    void loadDefaultLocked();

    mutable QMutex m_mutex;
    QHash<QString, QString> m_file;
    QHash<QString, QString> m_overrides;
    QString m_path;
    // The secret values, collected on first use and after every change: the
    // debug handler masks each log line, so this must not walk the
    // configuration and the environment every time.
    mutable QStringList m_secrets;
    mutable bool m_secretsKnown = false;
};
