#pragma once

#include <QDateTime>
#include <QString>

// Operating-system services the program relies on. Linux implementations
// work on this machine; the Windows ones sit behind _WIN32.
class Platform {
public:
    // Whether the PC has an Internet connection: on Linux a non-loopback
    // interface that is up and a default route. Tests force the answer
    // with setOnlineOverride (or KORVEX_FORCE_ONLINE=0/1).
    static bool isOnline();
    static void setOnlineOverride(int state); // -1 = ask the system, 0 = offline, 1 = online

    // Writes one line to the debugger output (Linux: stderr).
    static void debuggerOutput(const QString& text);

    // The current user's documents folder: the root of the data tree.
    // KORVEX_DATA_ROOT, when set, replaces it (command-line tool, tests).
    static QString documentsLocation();
    static void setDocumentsOverride(const QString& path);

    // Sets a file's modification and access times.
    static bool setFileTimes(const QString& path, const QDateTime& modified, const QDateTime& accessed);

    // False when `path` is a device node (Linux: under /dev/) that the user
    // may not read and write: a HID node is listed even then, but cannot be
    // opened. Other paths count as accessible.
    static bool deviceNodeAccessible(const QString& path);

    // Starts writing a range of an open file's data to disk without waiting
    // for it, so that a later sync of the whole file has less left to do
    // (Linux: sync_file_range; elsewhere nothing, the sync does it all).
    static void startWriteback(int fd, qint64 offset, qint64 length);
};
