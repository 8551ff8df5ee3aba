#pragma once

#include <QByteArray>
#include <QString>

// Files read or written on the user's behalf are regular files only: a
// symbolic link counts as the file it leads to, while a device node, FIFO,
// socket or directory is refused, so that no write replaces a special file
// and no read blocks on a FIFO or runs on through an endless device.
// Every read is bounded by a size given by the caller.
class RegularFile {
public:
    enum class Status {
        Ok,
        Missing,    // nothing at the path
        NotRegular, // a device node, FIFO, socket, directory or a loop of links
        TooLarge,   // larger than the caller's bound
        Failed,     // the system refused to open, read or write it
    };

    // What a read would find at `path`, without opening it.
    static Status check(const QString& path, qint64 maxBytes);

    // Reads the whole file when it is a regular file of at most maxBytes.
    static Status read(const QString& path, qint64 maxBytes, QByteArray* out);

    // Where a write of `path` goes: the path itself when nothing is there,
    // the final target of a chain of symbolic links (which may be new), or
    // empty with NotRegular when that is not a regular file.
    static QString writeTarget(const QString& path, Status* status = nullptr);

    // Replaces the file's content completely or not at all (through a
    // temporary file beside the target). `error` receives the reason.
    static Status write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

    // A one-line English reason for logs and the command-line tool.
    static QString describe(Status status, const QString& path, qint64 maxBytes = 0);

    // How many links a chain may hold before it counts as a loop.
    static constexpr int MaxLinks = 40;
};
