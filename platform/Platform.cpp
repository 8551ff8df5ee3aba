/*
 * Wraps operating-system queries in static functions, each with its own order of test overrides,
 * environment variables and system calls. The online flag lives in an atomic and the documents
 * override in a mutex-guarded string, so one thread may set either while others read. On Linux,
 * connectivity is judged from interface flags and the kernel route tables under /proc; on Windows
 * most services map to one system call.
 */
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#include <wininet.h>
#else
#include <QFileInfo>
#include <QTextStream>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace {
// -1 means no override; setOnlineOverride stores 0 or 1 to force the answer.
std::atomic<int> g_online{-1};
QMutex g_docMutex;
QString g_docOverride;

#ifndef _WIN32
bool hasDefaultRoute(const QString& routeFile) {
    QFile f(routeFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    // The first line of /proc/net/route names the columns, so it is skipped before rows are
    // examined.
    in.readLine(); // header
    while (!in.atEnd()) {
        const QStringList cols = in.readLine().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        // Iface Destination Gateway Flags ...: destination 00000000 is the default route.
        if (cols.size() > 3 && cols.at(1) == QLatin1String("00000000") && cols.at(0) != QLatin1String("lo"))
            return true;
    }
    return false;
}

bool hasIpv6DefaultRoute() {
    QFile f(QStringLiteral("/proc/net/ipv6_route"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList cols = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // In ipv6_route the first column is the destination and the second its prefix length, so
        // an all-zero destination with prefix 00 is the default route; the tenth column is the
        // interface name.
        if (cols.size() >= 10 && cols.at(0) == QLatin1String("00000000000000000000000000000000") &&
            cols.at(1) == QLatin1String("00") && cols.at(9) != QLatin1String("lo"))
            return true;
    }
    return false;
}

bool hasUpInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // Entries without an address are skipped, and the first interface that is up, running and
        // not loopback is enough.
        if (!a->ifa_addr)
            continue;
        if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK)) {
            up = true;
            break;
        }
    }
    freeifaddrs(list);
    return up;
}
#endif
} // namespace

void Platform::setOnlineOverride(int state) { g_online.store(state); }

bool Platform::isOnline() {
    // Order of precedence: the in-process override first, then the environment variable, where "0"
    // means offline and any other non-empty value means online, then the system.
    const int forced = g_online.load();
    if (forced >= 0)
        return forced == 1;
    const QByteArray env = qgetenv("KORVEX_FORCE_ONLINE");
    if (!env.isEmpty())
        return env != "0";
#ifdef _WIN32
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
#else
    // An active interface and a default route (IPv4 or IPv6) are both needed; either one alone
    // gives false.
    return hasUpInterface() && (hasDefaultRoute(QStringLiteral("/proc/net/route")) || hasIpv6DefaultRoute());
#endif
}

void Platform::startWriteback(int fd, qint64 offset, qint64 length) {
#ifdef _WIN32
    Q_UNUSED(fd);
    Q_UNUSED(offset);
    Q_UNUSED(length);
#else
    // Invalid arguments are ignored rather than passed to the kernel; the writeback is only
    // started, and its result is not checked.
    if (fd >= 0 && offset >= 0 && length > 0)
        sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#endif
}

void Platform::debuggerOutput(const QString& text) {
#ifdef _WIN32
    OutputDebugStringW(reinterpret_cast<const wchar_t*>(text.utf16()));
#else
    // The newline is added here and stderr is flushed at once, so each call appears as a whole
    // line.
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
#endif
}

void Platform::setDocumentsOverride(const QString& path) {
    QMutexLocker lock(&g_docMutex);
    g_docOverride = path;
}

QString Platform::documentsLocation() {
    {
        QMutexLocker lock(&g_docMutex);
        if (!g_docOverride.isEmpty())
            return g_docOverride;
    }
    const QString env = qEnvironmentVariable("KORVEX_DATA_ROOT");
    if (!env.isEmpty())
        return env;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home directory when the system names no documents folder.
    if (docs.isEmpty())
        docs = QDir::homePath();
    return docs;
}

bool Platform::setFileTimes(const QString& path, const QDateTime& modified, const QDateTime& accessed) {
#ifdef _WIN32
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    auto toFileTime = [](const QDateTime& t) {
        // 100 ns intervals since 1601-01-01.
        const quint64 v = (static_cast<quint64>(t.toMSecsSinceEpoch()) + 11644473600000ULL) * 10000ULL;
        FILETIME ft;
        ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFu);
        ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
        return ft;
    };
    const FILETIME m = toFileTime(modified);
    const FILETIME a = toFileTime(accessed);
    // SetFileTime takes creation, access and write times in that order; the null creation time
    // leaves it unchanged.
    const BOOL ok = SetFileTime(h, nullptr, &a, &m);
    CloseHandle(h);
    return ok != FALSE;
#else
    timeval tv[2];
    const qint64 a = accessed.toMSecsSinceEpoch();
    const qint64 m = modified.toMSecsSinceEpoch();
    // utimes takes access time first, then modification time, each split into seconds and
    // microseconds: 1500 ms gives 1 s and 500000 µs.
    tv[0].tv_sec = static_cast<time_t>(a / 1000);
    tv[0].tv_usec = static_cast<suseconds_t>((a % 1000) * 1000);
    tv[1].tv_sec = static_cast<time_t>(m / 1000);
    tv[1].tv_usec = static_cast<suseconds_t>((m % 1000) * 1000);
    return utimes(QFile::encodeName(path).constData(), tv) == 0;
#endif
}

bool Platform::deviceNodeAccessible(const QString& path) {
#ifdef _WIN32
    Q_UNUSED(path);
    return true;
#else
    if (!path.startsWith(QLatin1String("/dev/")))
        return true;
    // access() checks with the real user and group ids; paths outside /dev/ are not checked at
    // all.
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
#endif
}
