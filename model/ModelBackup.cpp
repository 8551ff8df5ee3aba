/*
 * Backs up every used model of the connected transmitter into a time-stamped .kvdll file. run
 * performs the model-list read and the export on the backup thread itself by calling each step's
 * run directly. It merges their progress into one rising percentage and builds the file name from
 * device name, uid and time. After a successful write, prune removes that prefix's oldest backups
 * until Keep remain. devicePrefix and fileName build the names that prune later recognises.
 */
#include "model/ModelBackup.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/GetOutPutListThread.h"
#include "model/ModelLink.h"
#include "model/OutputThread.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <utility>

namespace {
// The two steps run on the backup's own thread: the list read and the export
// are called directly, so the link is used by one thread only.
class ListStep : public GetOutPutListThread {
public:
    using GetOutPutListThread::run;
};

class ExportStep : public OutputThread {
public:
    using OutputThread::OutputThread;
    using OutputThread::run;
};

// ended is set by the first sendError or sendCusse; later signals are ignored, so the first
// verdict stands.
struct StepOutcome {
    bool ended = false;
    bool ok = false;
    QString message;
};

// Signals emitted inside step.run reach these lambdas before run returns, so out is complete
// afterwards. A step that emits neither signal leaves ended false, which run treats as failure.
template <class Step> StepOutcome runStep(Step& step, const std::function<void(int)>& progress) {
    StepOutcome out;
    QObject::connect(&step, &Step::sendError, [&out](const QString& m) {
        if (!out.ended)
            out = {true, false, m};
    });
    QObject::connect(&step, &Step::sendCusse, [&out](const QString& m) {
        if (!out.ended)
            out = {true, true, m};
    });
    QObject::connect(&step, &Step::sendProgress, progress);
    step.run();
    return out;
}

// Keeps letters, digits, - and .; every other character becomes -. Leading dots are dropped and
// the result is cut to 60 characters. Example: " My Tx/1 " becomes "My-Tx-1".
QString safePart(const QString& text) {
    QString out;
    for (const QChar c : text.trimmed()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.'))
            out += c;
        else
            out += QLatin1Char('-');
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.left(60);
}

// Matches what follows the prefix: _, 8 digits, -, 6 digits, an optional counter of one or two
// digits after -, and .kvdll.
const QString StampPattern = QStringLiteral("_(\\d{8}-\\d{6})(?:-(\\d{1,2}))?\\.kvdll$");
} // namespace

ModelBackup::ModelBackup(const QString& directory, QObject* parent)
    : QThread(parent), m_directory(directory), m_errorFormat(tr("模型备份失败：%1")) {}

QString ModelBackup::backupDirectory() {
    const DataManager* dm = DataManager::instance();
    QDir file(dm->fileDirectory);
    return QDir::cleanPath(file.absoluteFilePath(QStringLiteral("../Backup"))) + QLatin1Char('/');
}

// Falls back to "device" when the name is empty. The uid is appended only when it is non-empty and
// not ---. Example: name "X9", uid "ab12" gives "X9_ab12".
QString ModelBackup::devicePrefix(const QString& deviceName, const QString& uid) {
    QString prefix = safePart(deviceName);
    if (prefix.isEmpty())
        prefix = QStringLiteral("device");
    const QString id = safePart(uid);
    if (!id.isEmpty() && id != QLatin1String("---"))
        prefix += QLatin1Char('_') + id;
    return prefix;
}

QString ModelBackup::fileName(const QString& prefix, const QDateTime& when) {
    return prefix + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".kvdll");
}

QStringList ModelBackup::prune(const QString& directory, const QString& prefix, int keep) {
    // The prefix is escaped so its dots match literally. Digits must follow its _, so a file whose
    // prefix extends this one by _uid does not match.
    const QRegularExpression re(QLatin1Char('^') + QRegularExpression::escape(prefix) + StampPattern);
    // (time stamp, counter of a second backup within the same second, name)
    QList<std::pair<QString, QString>> mine;
    const QStringList all = QDir(directory).entryList({QStringLiteral("*.kvdll")}, QDir::Files, QDir::Name);
    for (const QString& name : all) {
        const QRegularExpressionMatch m = re.match(name);
        if (m.hasMatch())
            mine.append({m.captured(1) + m.captured(2).rightJustified(2, QLatin1Char('0')), name});
    }
    std::sort(mine.begin(), mine.end());
    QStringList removed;
    // Removes the oldest first until at most keep remain; a negative keep acts as 0. A file that
    // cannot be deleted is still dropped from the list and is not tried again.
    while (mine.size() > qMax(0, keep)) {
        const QString oldest = mine.takeFirst().second;
        if (QFile::remove(QDir(directory).filePath(oldest)))
            removed << oldest;
        else
            qDebug() << "backup prune failed" << oldest;
    }
    return removed;
}

void ModelBackup::run() {
    DataManager* dm = DataManager::instance();
    m_written.clear();
    const QString directory = m_directory.isEmpty() ? backupDirectory() : m_directory;
    emit sendProgress(0);
    if (!QDir().mkpath(directory)) {
        emit sendError(m_errorFormat.arg(tr("无法创建备份文件夹")));
        return;
    }

    // One rising percentage over both steps (the export's own figures dip
    // before the file is written).
    int shown = 0;
    // Only values that rise and stay below 100 are forwarded, so list (0–20) and export (20–100)
    // read as one climb; 100 is sent once at the end.
    auto report = [this, &shown](int percent) {
        if (percent > shown && percent < 100) {
            shown = percent;
            emit sendProgress(percent);
        }
    };
    ListStep list;
    // Example: list progress 50 is shown as 10.
    const StepOutcome listed = runStep(list, [&report](int p) { report(p / 5); });
    if (!listed.ended || !listed.ok) {
        emit sendError(m_errorFormat.arg(listed.message.isEmpty() ? tr("读取模型列表失败") : listed.message));
        return;
    }
    QList<ModelListEntry> used;
    // Only used entries from the list just read are exported.
    for (const ModelListEntry& e : dm->modelList)
        if (e.used)
            used << e;
    dm->exportList = used;

    const QString prefix = devicePrefix(dm->currentDeviceName, dm->txUid);
    QDateTime when = QDateTime::currentDateTime();
    // On a clash the counter starts at 2 and is inserted before .kvdll, matching StampPattern's
    // optional counter.
    QString path = QDir(directory).filePath(fileName(prefix, when));
    // Two backups within one second: the later one gets a counter.
    for (int n = 2; QFileInfo::exists(path) && n < 100; ++n)
        path = QDir(directory).filePath(fileName(prefix, when).replace(QStringLiteral(".kvdll"),
                                                                       QStringLiteral("-%1.kvdll").arg(n)));

    ExportStep exporter(path);
    // Example: export progress 50 is shown as 20 + 40 = 60.
    const StepOutcome exported = runStep(exporter, [&report](int p) { report(20 + p * 4 / 5); });
    // The transmitter goes back to its normal mode either way.
    ModelLink::send(0x6C, 0, 1);
    // The answer to 0x6C is read but not checked.
    USBManager::getInstance()->getCommand();
    if (!exported.ended || !exported.ok) {
        // The file of a failed export is deleted, so it is never taken for a backup.
        QFile::remove(path);
        emit sendError(m_errorFormat.arg(exported.message.isEmpty() ? tr("导出模型失败") : exported.message));
        return;
    }
    m_written = path;
    qDebug() << "model backup written" << path;
    // Pruning runs only after a successful write, and its result does not change the outcome.
    prune(directory, prefix, Keep);
    emit sendProgress(100);
    emit sendCusse(QString());
}
