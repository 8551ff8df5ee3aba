/*
 * Holds the process-wide deployment settings behind one mutex. The sources are the first readable
 * INI file found at construction, environment variables and explicit overrides, and value looks
 * them up in the reverse order. intValue, boolValue and baseAddress build on value and report
 * unusable entries through warnUnusable, once per key and value. redact masks each secret value in
 * a text, using a list that is collected lazily and rebuilt after set, load or clear.
 */
#include "app/DeployConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QDebug>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

DeployConfig& DeployConfig::instance() {
    // A function-local static is built on first use, which DebugOutput triggers before it installs
    // its handler.
    static DeployConfig config;
    return config;
}

DeployConfig::DeployConfig() {
    QMutexLocker lock(&m_mutex);
    loadDefaultLocked();
}

void DeployConfig::loadDefaultLocked() {
    QStringList candidates;
    // When KORVEX_CONFIG is set it is the only candidate; the other locations are not searched
    // even if that file cannot be read.
    const QString env = qEnvironmentVariable("KORVEX_CONFIG");
    if (!env.isEmpty()) {
        candidates << env;
    } else {
        QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (xdg.isEmpty())
            xdg = QDir::homePath() + QStringLiteral("/.config");
        candidates << xdg + QStringLiteral("/korvex/korvex.ini");
        // The executable's folder is known only once a QCoreApplication exists; before that, only
        // the XDG path is tried.
        if (QCoreApplication::instance())
            candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/korvex.ini");
    }
    for (const QString& c : candidates) {
        QHash<QString, QString> values;
        // The first file that is both readable and parsed wins. When none is, m_file and m_path
        // stay empty.
        if (QFileInfo(c).isReadable() && readIni(c, &values)) {
            m_file = values;
            m_path = c;
            return;
        }
    }
}

bool DeployConfig::readIni(const QString& path, QHash<QString, QString>* out) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // A settings file is a few KiB; a huge one is not a settings file.
    if (file.size() > 1024 * 1024)
        return false;
    QByteArray data = file.readAll();
    // A UTF-8 byte order mark is dropped, so the first key is not read with it in front.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    out->clear();
    QString group;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2).trimmed();
            if (group.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                group.clear();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines without "=" and lines with no key, such as "=x".
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
            const QString inner = value.mid(1, value.size() - 2);
            value.clear();
            // A backslash takes the next quote or backslash as written, so a quoted a\"b\\c
            // becomes a"b\c; a backslash before any other character stays.
            for (int i = 0; i < inner.size(); ++i) {
                if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size() &&
                    (inner.at(i + 1) == QLatin1Char('"') || inner.at(i + 1) == QLatin1Char('\\')))
                    ++i;
                value += inner.at(i);
            }
        }
        out->insert(group.isEmpty() ? key : group + QLatin1Char('/') + key, value);
    }
    return true;
}

void DeployConfig::warnUnusable(const QString& key, const QString& why) const {
    // value takes the mutex itself, so the value is read before the lock below is taken.
    const QString shown = isSecret(key) ? QStringLiteral("***") : value(key);
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_warned.constFind(key);
        // A warning repeats only when the shown value of the key has changed since the last one.
        if (it != m_warned.constEnd() && it.value() == shown)
            return;
        m_warned.insert(key, shown);
    }
    qWarning().noquote() << QStringLiteral("configuration: %1 = \"%2\" cannot be used: %3").arg(key, shown, why);
}

bool DeployConfig::boolValue(const QString& key, bool fallback) const {
    const QString v = value(key).trimmed().toLower();
    if (v.isEmpty())
        return fallback;
    if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes") || v == QLatin1String("on"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no") || v == QLatin1String("off"))
        return false;
    warnUnusable(key, QStringLiteral("expected true or false, using %1").arg(fallback ? "true" : "false"));
    return fallback;
}

QString DeployConfig::baseAddress(const QString& key) const {
    QString v = value(key).trimmed();
    if (v.isEmpty()) {
        warnUnusable(key, QStringLiteral("no address configured"));
        return QString();
    }
    const QUrl url(v, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
        warnUnusable(key, QStringLiteral("expected an http:// or https:// address such as http://host:88/"));
        return QString();
    }
    // The request paths are appended to the address as they are.
    if (!v.endsWith(QLatin1Char('/')))
        v += QLatin1Char('/');
    return v;
}

QString DeployConfig::environmentName(const QString& key) {
    // For example, "geo/host" becomes KORVEX_GEO_HOST and "db.password" becomes
    // KORVEX_DB_PASSWORD.
    QString n = key.toUpper();
    n.replace(QLatin1Char('/'), QLatin1Char('_'));
    n.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("KORVEX_") + n;
}

QString DeployConfig::value(const QString& key, const QString& fallback) const {
    QMutexLocker lock(&m_mutex);
    // Precedence is override, then environment variable, then file, then fallback; a variable that
    // is set but empty still wins over the file.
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
    const QString text = value(key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    // toInt rejects suffixes and inner blanks, so "12abc" logs a warning and returns the fallback.
    const int v = text.toInt(&ok);
    if (!ok) {
        warnUnusable(key, QStringLiteral("not a whole number, using %1").arg(fallback));
        return fallback;
    }
    return v;
}

void DeployConfig::set(const QString& key, const QString& value) {
    QMutexLocker lock(&m_mutex);
    m_overrides.insert(key, value);
    // An override can carry a secret, so the cached secret list must be collected again.
    m_secretsKnown = false;
}

bool DeployConfig::load(const QString& path) {
    QHash<QString, QString> values;
    // On failure, the file values and path loaded before stay as they were.
    if (!QFileInfo(path).isReadable() || !readIni(path, &values))
        return false;
    QMutexLocker lock(&m_mutex);
    m_file = values;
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
    m_warned.clear();
}

// Matching ignores case and works on substrings: "db/password", "api_token" and "sms/appkey" are
// all secret, the last one by its "key" ending.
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
                // eq > 7 requires a name longer than "KORVEX_". The rest of the name, lowered, is
                // judged by isSecret, so the value of KORVEX_DB_PASSWORD is collected.
                if (eq > 7 && entry.startsWith(QLatin1String("KORVEX_")) && isSecret(entry.left(eq).mid(7).toLower()))
                    m_secrets << entry.mid(eq + 1);
            }
            // The environment is read only while collecting, so a variable changed after the first
            // collection is seen only after set, load or clear.
            m_secrets.removeAll(QString());
            m_secretsKnown = true;
        }
        // The list is copied so that the replacements run without holding the mutex.
        secrets = m_secrets;
    }
    QString out = text;
    for (const QString& s : secrets) {
        // A secret of one or two characters is left unmasked, since it would match inside most
        // texts.
        if (s.size() < 3)
            continue;
        out.replace(s, QStringLiteral("***"));
        // A secret inside a URL shows in its percent-encoded form.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(s));
        // For example, a secret "a b" also appears as "a%20b" in a logged URL.
        if (encoded != s)
            out.replace(encoded, QStringLiteral("***"), Qt::CaseInsensitive); // hex digits in either case
    }
    return out;
}
