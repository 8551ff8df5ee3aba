/*
 * Reads figures of the running process from /proc/self and getrusage. Each function returns -1
 * when its source cannot be read, so where /proc or getrusage is absent the answer is -1.
 */
#include "platform/ProcessFigures.h"

#include <QFile>
#include <QSet>

#ifndef _WIN32
#include <sys/resource.h>
#endif

qint64 ProcessFigures::peakRssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 ProcessFigures::cpuTimeMs() {
#ifndef _WIN32
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    // Seconds and microseconds are summed separately: 1 s + 500000 µs of user time and 0 s +
    // 250000 µs of system time give 1000 + 750 = 1750 ms.
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
           (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) / 1000;
#else
    return -1;
#endif
}

int ProcessFigures::sharedLibraries() {
    QFile f(QStringLiteral("/proc/self/maps"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    // "address perms offset dev inode path": a path with ".so" in its name.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray path = line.mid(slash);
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        if (name.contains(".so"))
            files.insert(path);
    }
    return files.size();
}
