/*
 * Collects the diagnostic files and packs them into a gzip-compressed tar archive. parts builds
 * each file in memory in a fixed order and passes every one except versions.txt through mask;
 * deployment.ini masks its own text. write adds the files to a TarGzWriter and writes the result
 * through QSaveFile. The identity record comes from DataManager or from the copy made by
 * takeIdentitySnapshot, and log and setting files are cut to their last MaxLogBytes.
 */
#include "app/DiagnosticsBundle.h"

#include "app/DeployConfig.h"
#include "app/LogFile.h"
#include "data/DataManager.h"
#include "device/LinkHistory.h"
#include "platform/TarGzWriter.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

namespace {
// Returns at most the last maxBytes of the file. *found reports only whether the file opened, so
// an empty file still counts as found.
QByteArray readTail(const QString& path, qint64 maxBytes, bool* found) {
    QFile f(path);
    *found = f.open(QIODevice::ReadOnly);
    if (!*found)
        return QByteArray();
    if (f.size() > maxBytes)
        f.seek(f.size() - maxBytes);
    return f.readAll();
}

// Wider than DeployConfig::isSecret: names containing "pwd" or "pass", such as "dbpwd" or
// "passcode", count as well.
bool secretName(const QString& key) {
    return DeployConfig::isSecret(key) || key.contains(QLatin1String("pwd"), Qt::CaseInsensitive) ||
           key.contains(QLatin1String("pass"), Qt::CaseInsensitive);
}
} // namespace

DiagnosticsBundle::DiagnosticsBundle() {
    const DataManager* dm = DataManager::instance();
    logDirectory = dm->logDirectory;
    // Without a log directory, settingsPath stays empty and parts then writes the "no setting.ini"
    // note.
    if (!dm->logDirectory.isEmpty())
        settingsPath = dm->settingsPath();
}

QString DiagnosticsBundle::mask(const QString& text) {
    // "key=value" lines (INI files, environment) whose key looks secret.
    static const QRegularExpression line(QStringLiteral("^(\\s*)([^=\\n\\[;#]+?)(\\s*=\\s*)(.*)$"),
                                         QRegularExpression::MultilineOption);
    QString out;
    int last = 0;
    QRegularExpressionMatchIterator it = line.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only the value, group 4, is replaced; the indent, key and " = " stay, so "  db_pass =
        // abc" becomes "  db_pass = ***". An empty value is left alone.
        if (!secretName(m.captured(2).trimmed()) || m.captured(4).isEmpty())
            continue;
        out += text.mid(last, m.capturedStart(4) - last);
        out += QStringLiteral("***");
        // Text between matches is copied from last onward, so lines that are not masked pass
        // through unchanged.
        last = m.capturedEnd(4);
    }
    out += text.mid(last);
    // The configured secret values are masked afterwards, wherever they appear.
    return DeployConfig::instance().redact(out);
}

QByteArray DiagnosticsBundle::versions() const {
    QString s;
    s += QStringLiteral("program: KORVEX Assistant %1\n").arg(QStringLiteral(KORVEX_VERSION));
    s += QStringLiteral("Qt: %1 (built with %2)\n").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    s += QStringLiteral("system: %1\n").arg(QSysInfo::prettyProductName());
    s += QStringLiteral("kernel: %1 %2\n").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion());
    s += QStringLiteral("architecture: %1 (build %2)\n").arg(QSysInfo::currentCpuArchitecture(), QSysInfo::buildAbi());
    s += QStringLiteral("created: %1\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    return s.toUtf8();
}

void DiagnosticsBundle::takeIdentitySnapshot() {
    // The flag is cleared first so that identity below reads the live record rather than returning
    // the old copy.
    m_haveIdentitySnapshot = false;
    m_identitySnapshot = identity();
    m_haveIdentitySnapshot = true;
}

QByteArray DiagnosticsBundle::identity() const {
    if (m_haveIdentitySnapshot)
        return m_identitySnapshot;
    const DataManager* dm = DataManager::instance();
    QString s;
    if (!deviceRead)
        s += QStringLiteral("no transmitter identity read in this run");
    // The note follows the "no identity" text after ": ", or stands alone when the device was
    // read.
    if (!deviceNote.isEmpty())
        s += (deviceRead ? QString() : QStringLiteral(": ")) + deviceNote;
    if (!s.isEmpty())
        s += QLatin1Char('\n');
    // Every field is listed, empty ones included, as one "name = value" line each.
    const QList<QPair<const char*, QString>> fields{
        {"txHardwareVersion", dm->txHardwareVersion}, {"txUid", dm->txUid},
        {"txFirmwareVersion", dm->txFirmwareVersion}, {"rfModuleName", dm->rfModuleName},
        {"rfFirmwareVersion", dm->rfFirmwareVersion}, {"rfLibraryVersion", dm->rfLibraryVersion},
        {"txRadioId", dm->txRadioId},                 {"rfHardwareVersion", dm->rfHardwareVersion},
        {"rxModelName", dm->rxModelName},             {"rxHardwareVersion", dm->rxHardwareVersion},
        {"rxFirmwareVersion", dm->rxFirmwareVersion}, {"rxRadioId", dm->rxRadioId},
        {"rxFirmwareList", dm->rxFirmwareList.join(QStringLiteral(", "))},
        {"currentDeviceName", dm->currentDeviceName},
    };
    for (const auto& f : fields)
        s += QStringLiteral("%1 = %2\n").arg(QLatin1String(f.first), f.second);
    return s.toUtf8();
}

QByteArray DiagnosticsBundle::deployment() const {
    const DeployConfig& config = DeployConfig::instance();
    QString s;
    const QString path = config.loadedPath();
    s += QStringLiteral("; file: %1\n").arg(path.isEmpty() ? QStringLiteral("(none)") : path);
    if (!path.isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            s += QString::fromUtf8(f.readAll());
        else
            s += QStringLiteral("; unreadable: %1\n").arg(f.errorString());
    }
    s += QStringLiteral("\n; environment overrides\n");
    const QStringList env = QProcessEnvironment::systemEnvironment().toStringList();
    for (const QString& entry : env) {
        // Each KORVEX_ variable is copied whole; mask then hides the values whose names look
        // secret, as well as any configured secret.
        if (entry.startsWith(QLatin1String("KORVEX_")))
            s += entry + QLatin1Char('\n');
    }
    return mask(s).toUtf8();
}

QList<QPair<QString, QByteArray>> DiagnosticsBundle::parts() const {
    const QString folder = QString::fromLatin1(Folder) + QLatin1Char('/');
    QList<QPair<QString, QByteArray>> out;
    out.append({folder + QStringLiteral("versions.txt"), versions()});
    out.append({folder + QStringLiteral("transmitter.txt"), mask(QString::fromUtf8(identity())).toUtf8()});
    out.append({folder + QStringLiteral("link-exchanges.txt"), mask(LinkHistory::instance().dump()).toUtf8()});

    bool found = false;
    // found stays false when there is no settings path, which gives the placeholder text.
    const QByteArray settings = settingsPath.isEmpty() ? QByteArray() : readTail(settingsPath, MaxLogBytes, &found);
    out.append({folder + QStringLiteral("setting.ini"),
                found ? mask(QString::fromUtf8(settings)).toUtf8() : QByteArrayLiteral("; no setting.ini\n")});
    out.append({folder + QStringLiteral("deployment.ini"), deployment()});

    const QStringList logs = LogFile::files(logDirectory);
    // Only the last LogDays names of the list are read: with 10 files, i starts at 3 and takes
    // seven.
    for (int i = qMax(0, logs.size() - LogDays); i < logs.size(); ++i) {
        const QByteArray text = readTail(QDir(logDirectory).filePath(logs.at(i)), MaxLogBytes, &found);
        if (found)
            out.append({folder + QStringLiteral("logs/") + logs.at(i), mask(QString::fromUtf8(text)).toUtf8()});
    }
    return out;
}

bool DiagnosticsBundle::write(const QString& path, QString* error) const {
    TarGzWriter archive;
    // The whole archive is built in memory before the target file is opened, so a failing part
    // leaves no file behind.
    for (const auto& part : parts()) {
        if (!archive.addFile(part.first, part.second)) {
            *error = QStringLiteral("cannot store %1 in the archive").arg(part.first);
            return false;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(archive.finish());
    // QSaveFile writes to a temporary file, and only a successful commit replaces the file at
    // path.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
