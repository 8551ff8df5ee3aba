#include "app/DeployConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

DeployConfig& DeployConfig::instance() {
    static DeployConfig config;
    return config;
}

DeployConfig::DeployConfig() {
    QMutexLocker lock(&m_mutex);
    loadDefaultLocked();
}

void DeployConfig::loadDefaultLocked() {
    QStringList candidates;
    const QString env = qEnvironmentVariable("KORVEX_CONFIG");
    if (!env.isEmpty()) {
        candidates << env;
    } else {
        QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (xdg.isEmpty())
            xdg = QDir::homePath() + QStringLiteral("/.config");
        candidates << xdg + QStringLiteral("/korvex/korvex.ini");
        if (QCoreApplication::instance())
            candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/korvex.ini");
    }
    for (const QString& c : candidates) {
        if (QFileInfo(c).isReadable()) {
            QSettings s(c, QSettings::IniFormat);
            s.setIniCodec("UTF-8");
            m_file.clear();
            for (const QString& k : s.allKeys())
                m_file.insert(k, s.value(k).toString());
            m_path = c;
            return;
        }
    }
}

QString DeployConfig::environmentName(const QString& key) {
    QString n = key.toUpper();
    n.replace(QLatin1Char('/'), QLatin1Char('_'));
    n.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("KORVEX_") + n;
}

QString DeployConfig::value(const QString& key, const QString& fallback) const {
    QMutexLocker lock(&m_mutex);
    auto o = m_overrides.constFind(key);
    if (o != m_overrides.constEnd())
        return o.value();
    const QByteArray envName = environmentName(key).toUtf8();
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());
    auto f = m_file.constFind(key);
    if (f != m_file.constEnd())
        return f.value();
    return fallback;
}

int DeployConfig::intValue(const QString& key, int fallback) const {
    bool ok = false;
    const int v = value(key).toInt(&ok);
    return ok ? v : fallback;
}

void DeployConfig::set(const QString& key, const QString& value) {
    QMutexLocker lock(&m_mutex);
    m_overrides.insert(key, value);
    m_secretsKnown = false;
}

bool DeployConfig::load(const QString& path) {
    if (!QFileInfo(path).isReadable())
        return false;
    QSettings s(path, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    if (s.status() != QSettings::NoError)
        return false;
    QMutexLocker lock(&m_mutex);
    m_file.clear();
    for (const QString& k : s.allKeys())
        m_file.insert(k, s.value(k).toString());
    m_path = path;
    m_secretsKnown = false;
    return true;
}

QString DeployConfig::loadedPath() const {
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void DeployConfig::clear() {
    QMutexLocker lock(&m_mutex);
    m_overrides.clear();
    m_file.clear();
    m_path.clear();
    m_secretsKnown = false;
}

bool DeployConfig::isSecret(const QString& key) {
    const QString k = key.toLower();
    return k.contains(QLatin1String("password")) || k.contains(QLatin1String("secret")) ||
           k.endsWith(QLatin1String("key")) || k.contains(QLatin1String("token"));
}

QString DeployConfig::redact(const QString& text) const {
    QStringList secrets;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_secretsKnown) {
            m_secrets.clear();
            for (auto it = m_file.constBegin(); it != m_file.constEnd(); ++it)
                if (isSecret(it.key()))
                    m_secrets << it.value();
            for (auto it = m_overrides.constBegin(); it != m_overrides.constEnd(); ++it)
                if (isSecret(it.key()))
                    m_secrets << it.value();
            // Secrets supplied through the environment (KORVEX_DB_PASSWORD, ...).
            const QStringList env = QProcessEnvironment::systemEnvironment().toStringList();
            for (const QString& entry : env) {
                const int eq = entry.indexOf(QLatin1Char('='));
                if (eq > 7 && entry.startsWith(QLatin1String("KORVEX_")) && isSecret(entry.left(eq).mid(7).toLower()))
                    m_secrets << entry.mid(eq + 1);
            }
            m_secrets.removeAll(QString());
            m_secretsKnown = true;
        }
        secrets = m_secrets;
    }
    QString out = text;
    for (const QString& s : secrets)
        if (s.size() >= 3)
            out.replace(s, QStringLiteral("***"));
    return out;
}
