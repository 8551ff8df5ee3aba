/*
 * Writes timestamped lines into one file per day, opened on demand in append mode and flushed
 * after every line, all under one mutex. Until setDirectory names a folder, write queues each line
 * with its time. setDirectory then writes a drop note and the queue through writeLocked, which
 * opens the file for each line's own day. Opening a day's file triggers pruneLocked, which deletes
 * the oldest logs beyond m_keepDays.
 */
#include "app/LogFile.h"

#include <QDir>
#include <QRegularExpression>

#include <utility>

namespace {
const QString kPrefix = QStringLiteral("korvex-");
const QString kSuffix = QStringLiteral(".log");
} // namespace

// A keepDays of zero or less is raised to 1, so pruning still spares the file being written.
LogFile::LogFile(int keepDays) : m_keepDays(qMax(1, keepDays)) {}

LogFile::~LogFile() = default;

LogFile& LogFile::instance() {
    static LogFile* log = new LogFile; // lives until the process ends: the handler may run late
    return *log;
}

QString LogFile::fileNameFor(const QDate& day) {
    return kPrefix + day.toString(QStringLiteral("yyyy-MM-dd")) + kSuffix;
}

// The pattern and the calendar must both accept the name: a name of the right shape with an
// impossible month or day still yields an invalid QDate.
QDate LogFile::dayOf(const QString& fileName) {
    static const QRegularExpression re(QStringLiteral("^korvex-(\\d{4}-\\d{2}-\\d{2})\\.log$"));
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return QDate();
    return QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
}

QStringList LogFile::files(const QString& dir) {
    QStringList logs;
    // An empty path would make QDir list the current directory, so an empty list is returned
    // instead.
    if (dir.isEmpty())
        return logs;
    const QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (dayOf(name).isValid())
            logs << name; // the date in the name sorts them by day
    }
    return logs;
}

void LogFile::setDirectory(const QString& dir) {
    QMutexLocker lock(&m_mutex);
    if (dir == m_dir)
        return;
    m_file.close();
    m_day = QDate();
    m_dir = dir;
    // Clearing m_dir sends later writes back into the pending buffer.
    if (m_dir.isEmpty())
        return;
    QDir().mkpath(m_dir);
    const auto pending = std::exchange(m_pending, {});
    // The note is stamped with the oldest waiting line's time, so it lands ahead of those lines in
    // that day's file.
    if (m_dropped > 0) {
        writeLocked(QStringLiteral("(%1 earlier lines were not kept)").arg(m_dropped),
                    pending.isEmpty() ? QDateTime::currentDateTime() : pending.first().first);
        m_dropped = 0;
    }
    for (const auto& entry : pending)
        writeLocked(entry.second, entry.first);
}

QString LogFile::directory() const {
    QMutexLocker lock(&m_mutex);
    return m_dir;
}

void LogFile::write(const QString& line) { write(line, QDateTime::currentDateTime()); }

void LogFile::write(const QString& line, const QDateTime& when) {
    QMutexLocker lock(&m_mutex);
    if (m_dir.isEmpty()) {
        // At most MaxPendingLines (2000) lines wait; from the 2001st on, only the count grows.
        if (m_pending.size() < MaxPendingLines)
            m_pending.append({when, line});
        else
            ++m_dropped;
        return;
    }
    writeLocked(line, when);
}

void LogFile::writeLocked(const QString& line, const QDateTime& when) {
    // A line dated on a different day from m_day switches files; setDirectory clears m_day, so the
    // first write after it opens a file.
    if (when.date() != m_day || !m_file.isOpen())
        openDayLocked(when.date());
    if (!m_file.isOpen())
        return; // a full or read-only disk must not stop the program
    QByteArray bytes = when.toString(QStringLiteral("HH:mm:ss.zzz ")).toUtf8();
    bytes += line.toUtf8();
    bytes += '\n';
    m_file.write(bytes);
    m_file.flush();
}

void LogFile::openDayLocked(const QDate& day) {
    m_file.close();
    m_day = day;
    m_file.setFileName(QDir(m_dir).filePath(fileNameFor(day)));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    pruneLocked();
}

void LogFile::pruneLocked() {
    const QStringList logs = files(m_dir);
    const QString current = fileNameFor(m_day);
    int excess = logs.size() - m_keepDays;
    for (const QString& name : logs) {
        if (excess <= 0)
            break;
        if (name == current)
            continue; // never the file being written, even when the clock went back
        QFile::remove(QDir(m_dir).filePath(name));
        --excess;
    }
}
