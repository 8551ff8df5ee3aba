/*
 * Reads and writes files only when what lies at the path is a regular file, and reports every
 * outcome as a Status that describe() turns into a message. On Linux a read checks the path with
 * stat, opens it without blocking, checks the open descriptor again, and reads no more than the
 * caller's bound. A write first resolves a chain of links with lstat to find the real target, then
 * replaces that target through QSaveFile. The Windows side makes the same checks through QFileInfo
 * and QFile.
 */
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
#ifndef _WIN32
// The type of what lies at `native` without following a final link: 'r'
// regular, 'l' link, 'm' missing, 'o' anything else, 'e' not examinable.
char kindAt(const QByteArray& native) {
    struct stat st {};
    // A path through a non-directory component counts as missing, like a path that does not exist;
    // any other lstat failure is reported as not examinable.
    if (::lstat(native.constData(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? 'm' : 'e';
    if (S_ISLNK(st.st_mode))
        return 'l';
    return S_ISREG(st.st_mode) ? 'r' : 'o';
}

RegularFile::Status readDescriptor(int fd, qint64 maxBytes, QByteArray* out) {
    struct stat st {};
    // The check runs on the descriptor itself, so a file swapped for something else between
    // check() and open() is still caught.
    if (::fstat(fd, &st) != 0)
        return RegularFile::Status::Failed;
    if (!S_ISREG(st.st_mode))
        return RegularFile::Status::NotRegular;
    if (qint64(st.st_size) > maxBytes)
        return RegularFile::Status::TooLarge;
    // The file may grow while it is read: never take more than the bound.
    QByteArray data;
    // The first buffer has the size stat reported, capped at the bound. A file that reports size 0
    // yet has content starts with an empty buffer that grows in 64 KiB steps up to maxBytes.
    data.resize(int(qMin<qint64>(qint64(st.st_size), maxBytes)));
    qint64 have = 0;
    for (;;) {
        if (have == data.size()) {
            if (have >= maxBytes) {
                char probe;
                // Once the buffer is full at the bound, one more byte decides: with maxBytes 100
                // and 100 bytes read, a 101st byte means TooLarge, while end of file means the
                // content fits.
                const ssize_t extra = ::read(fd, &probe, 1);
                if (extra > 0)
                    return RegularFile::Status::TooLarge;
                if (extra < 0 && errno == EINTR)
                    continue;
                break;
            }
            data.resize(int(qMin<qint64>(maxBytes, have + 65536)));
        }
        const ssize_t n = ::read(fd, data.data() + have, size_t(data.size() - have));
        if (n < 0) {
            // An interrupted read is retried; any other error fails the whole read.
            if (errno == EINTR)
                continue;
            return RegularFile::Status::Failed;
        }
        if (n == 0)
            break;
        have += n;
    }
    data.resize(int(have));
    *out = data;
    return RegularFile::Status::Ok;
}
#endif
} // namespace

RegularFile::Status RegularFile::check(const QString& path, qint64 maxBytes) {
    if (path.isEmpty())
        return Status::Missing;
#ifdef _WIN32
    const QFileInfo info(path);
    if (!info.exists())
        return Status::Missing;
    if (!info.isFile())
        return Status::NotRegular;
    return info.size() > maxBytes ? Status::TooLarge : Status::Ok;
#else
    struct stat st {};
    // stat follows links, so a link counts as its target. ELOOP from a loop of links is reported
    // as NotRegular, and a path through a non-directory as Missing.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? Status::Missing
                                                     : (errno == ELOOP ? Status::NotRegular : Status::Failed);
    if (!S_ISREG(st.st_mode))
        return Status::NotRegular;
    return qint64(st.st_size) > maxBytes ? Status::TooLarge : Status::Ok;
#endif
}

RegularFile::Status RegularFile::read(const QString& path, qint64 maxBytes, QByteArray* out) {
    out->clear();
    if (path.isEmpty())
        return Status::Missing;
    // The bound is clamped to 0 ... 0x7FFFFFFE, so neither the int-sized buffer nor the Windows
    // read of maxBytes + 1 can overflow.
    maxBytes = qBound<qint64>(0, maxBytes, qint64(0x7FFFFFFF) - 1);
#ifdef _WIN32
    const Status s = check(path, maxBytes);
    if (s != Status::Ok)
        return s;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::Failed;
    const QByteArray data = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Status::Failed;
    if (data.size() > maxBytes)
        return Status::TooLarge;
    *out = data;
    return Status::Ok;
#else
    // Look before opening: opening a device node can itself have effects.
    const Status seen = check(path, maxBytes);
    if (seen != Status::Ok)
        return seen;
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that a FIFO put in its place meanwhile cannot hang the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // The file can vanish between check() and open(); that case still reports Missing.
    if (fd < 0)
        return errno == ENOENT ? Status::Missing : Status::Failed;
    const Status s = readDescriptor(fd, maxBytes, out);
    ::close(fd);
    // On any failure out is left empty, never partly filled.
    if (s != Status::Ok)
        out->clear();
    return s;
#endif
}

QString RegularFile::writeTarget(const QString& path, Status* status) {
    auto result = [status](Status s, const QString& target) {
        if (status)
            *status = s;
        return target;
    };
    if (path.isEmpty())
        return result(Status::Failed, QString());
    QString current = path;
    // Each followed link uses one pass, so a chain of up to MaxLinks links resolves, while a
    // longer chain or a loop falls out of the loop as NotRegular.
    for (int links = 0; links <= MaxLinks; ++links) {
#ifdef _WIN32
        const QFileInfo info(current);
        if (info.isSymLink()) {
            current = info.symLinkTarget();
            continue;
        }
        if (!info.exists())
            return result(Status::Ok, current);
        return info.isFile() ? result(Status::Ok, current) : result(Status::NotRegular, QString());
#else
        switch (kindAt(QFile::encodeName(current))) {
        case 'm':
        case 'r':
        case 'e': // let the write itself report why it cannot be done
            return result(Status::Ok, current);
        case 'l':
            // symLinkTarget gives the absolute path of the link's target; an empty answer means
            // the link cannot be resolved.
            current = QFileInfo(current).symLinkTarget();
            if (current.isEmpty())
                return result(Status::Failed, QString());
            continue;
        default:
            // Directories, devices, FIFOs and sockets land here.
            return result(Status::NotRegular, QString());
        }
#endif
    }
    return result(Status::NotRegular, QString());
}

RegularFile::Status RegularFile::write(const QString& path, const QByteArray& bytes, QString* error) {
    Status s = Status::Ok;
    const QString target = writeTarget(path, &s);
    if (s != Status::Ok) {
        if (error)
            *error = describe(s, path);
        return s;
    }
    QSaveFile file(target);
    // QSaveFile writes a temporary file beside the target and renames it over the target only on
    // commit. cancelWriting discards the temporary file, so a failed write leaves the old content
    // untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return Status::Failed;
    }
    return Status::Ok;
}

QString RegularFile::describe(Status status, const QString& path, qint64 maxBytes) {
    switch (status) {
    case Status::Ok:
        return QString();
    case Status::Missing:
        return QStringLiteral("%1 does not exist").arg(path);
    case Status::NotRegular:
        return QStringLiteral("%1 is not a regular file (a device, FIFO, socket, directory or link loop)")
            .arg(path);
    case Status::TooLarge:
        return QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes);
    case Status::Failed:
        break;
    }
    // Failed and any value outside the listed cases share this generic message; maxBytes matters
    // only for TooLarge.
    return QStringLiteral("%1 cannot be read or written").arg(path);
}
