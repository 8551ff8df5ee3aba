#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

// The program's log on disk: one file per day in the data tree's Log folder
// ("korvex-YYYY-MM-DD.log"), the newest keepDays files kept. Lines arriving
// before the folder is known wait in a bounded buffer. Every line is written
// and flushed at once, so a crash leaves everything logged before it.
// The caller passes lines that are already masked (DebugOutput does it).
class LogFile {
public:
    static constexpr int DefaultKeepDays = 14;
    static constexpr int MaxPendingLines = 2000;

    explicit LogFile(int keepDays = DefaultKeepDays);
    ~LogFile();

    // The process-wide log the debug handler writes to.
    static LogFile& instance();

    // Starts (or moves) the log into dir and writes the waiting lines.
    void setDirectory(const QString& dir);
    QString directory() const;

    void write(const QString& line);
    void write(const QString& line, const QDateTime& when);

    // The file name of a day's log, and the day a file name stands for
    // (invalid for files that are not logs, such as setting.ini).
    static QString fileNameFor(const QDate& day);
    static QDate dayOf(const QString& fileName);
    // The log files in dir, oldest first.
    static QStringList files(const QString& dir);

private:
    void writeLocked(const QString& line, const QDateTime& when);
    void openDayLocked(const QDate& day);
    void pruneLocked();

    mutable QMutex m_mutex;
    const int m_keepDays;
    QString m_dir;
    QFile m_file;
    QDate m_day;
    QList<QPair<QDateTime, QString>> m_pending;
    int m_dropped = 0;
};
