/*
 * Receives request bodies piece by piece. MemorySink appends bytes up to a limit; once that limit
 * is crossed it frees what it had and refuses every later write. MultipartSink runs a state
 * machine over a rolling buffer: preamble, boundary line, part headers, then part data. It passes
 * each part's bytes to emitData, which writes file parts to a spool file opened by startPart and
 * keeps field parts in memory. Every error goes through fail, which keeps the first message. Spool
 * files not moved out by claim are deleted by the destructor.
 */
#include "refserver/BodySink.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {
// These bounds stop a client from sending endless part headers, huge fields or too many parts;
// crossing any one of them fails the whole body.
constexpr int kMaxHeaderBlock = 16 * 1024;
constexpr int kMaxFieldValue = 64 * 1024;
constexpr int kMaxParts = 32;
} // namespace

bool MemorySink::write(const char* data, qint64 size) {
    if (m_overflow)
        return false;
    // The overflow is sticky. The buffer is freed at once, and finish and error report the
    // overflow from then on, even for a write that would fit.
    if (m_data.size() + size > m_limit) {
        m_overflow = true;
        m_data.clear();
        return false;
    }
    m_data.append(data, int(size));
    return true;
}

QString MemorySink::error() const {
    return m_overflow ? QStringLiteral("body too large") : QString();
}

MultipartSink::MultipartSink(const QByteArray& boundary, const QString& spoolDir)
    : m_dashBoundary("--" + boundary), m_delimiter("\r\n--" + boundary), m_spoolDir(spoolDir) {
    if (boundary.isEmpty())
        fail(QStringLiteral("multipart body without boundary"));
}

MultipartSink::~MultipartSink() {
    if (m_file)
        m_file->close();
    for (const Part& p : m_parts)
        if (!p.spoolPath.isEmpty())
            QFile::remove(p.spoolPath);
}

// Returns an empty array when the type is not multipart/form-data or names no boundary. The media
// type is matched in lower case, but the value is cut from the original text at the same offset.
// Example: 'boundary="ab c"; x=1' yields ab c.
QByteArray MultipartSink::boundaryFrom(const QByteArray& contentType) {
    const QByteArray lower = contentType.toLower();
    if (!lower.trimmed().startsWith("multipart/form-data"))
        return QByteArray();
    const int at = lower.indexOf("boundary=");
    if (at < 0)
        return QByteArray();
    QByteArray b = contentType.mid(at + 9);
    const int semi = b.indexOf(';');
    if (semi >= 0)
        b = b.left(semi);
    b = b.trimmed();
    if (b.size() >= 2 && b.startsWith('"') && b.endsWith('"'))
        b = b.mid(1, b.size() - 2);
    return b;
}

bool MultipartSink::fail(const QString& why) {
    if (m_state != Failed) {
        m_state = Failed;
        m_error = why;
        m_buf.clear();
        if (m_file)
            m_file->close();
    }
    return false;
}

// Counts every byte in the part's size. The bytes then go to the open spool file if there is one,
// otherwise into the in-memory value, which is capped at kMaxFieldValue.
bool MultipartSink::emitData(const char* data, qint64 size) {
    if (size <= 0)
        return true;
    Part& p = m_parts.last();
    p.size += size;
    if (m_file) {
        if (m_file->write(data, size) != size)
            return fail(QStringLiteral("cannot spool upload: ") + m_file->errorString());
        return true;
    }
    if (p.value.size() + size > kMaxFieldValue)
        return fail(QStringLiteral("form field too large"));
    p.value.append(data, int(size));
    return true;
}

// A match must start the header or follow a blank or ';', so a search for name skips the tail of
// filename=. A quoted value ends at the next quote; an unquoted one ends at ';'.
static QByteArray dispositionParam(const QByteArray& header, const QByteArray& name) {
    // name="value" or name=value within a Content-Disposition header
    const QByteArray lower = header.toLower();
    int at = 0;
    while ((at = lower.indexOf(name + '=', at)) >= 0) {
        if (at == 0 || lower.at(at - 1) == ' ' || lower.at(at - 1) == ';') {
            QByteArray v = header.mid(at + name.size() + 1);
            if (v.startsWith('"')) {
                const int end = v.indexOf('"', 1);
                return end < 0 ? v.mid(1) : v.mid(1, end - 1);
            }
            const int semi = v.indexOf(';');
            return (semi < 0 ? v : v.left(semi)).trimmed();
        }
        at += name.size();
    }
    return QByteArray();
}

bool MultipartSink::startPart(const QByteArray& headerBlock) {
    if (m_parts.size() >= kMaxParts)
        return fail(QStringLiteral("too many form parts"));
    Part p;
    for (const QByteArray& line : headerBlock.split('\n')) {
        const QByteArray l = line.trimmed();
        const int colon = l.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = l.left(colon).trimmed().toLower();
        const QByteArray value = l.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            p.name = QString::fromUtf8(dispositionParam(value, "name"));
            if (value.toLower().contains("filename="))
                p.fileName = QString::fromUtf8(dispositionParam(value, "filename"));
        } else if (name == "content-type") {
            p.contentType = value;
        }
    }
    // A part counts as a file as soon as 'filename=' appears anywhere in its headers. It is
    // spooled under .spool-<random hex>-<counter> in the spool directory.
    const bool isFile = headerBlock.toLower().contains("filename=");
    if (isFile) {
        p.spoolPath = QDir(m_spoolDir).filePath(
            QStringLiteral(".spool-%1-%2").arg(QRandomGenerator::global()->generate64(), 0, 16).arg(++m_spoolCounter));
        m_file.reset(new QFile(p.spoolPath));
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The part is recorded even on failure, so the destructor still tries to remove its
            // spool path.
            m_parts.append(p);
            return fail(QStringLiteral("cannot spool upload: ") + m_file->errorString());
        }
    }
    m_parts.append(p);
    return true;
}

void MultipartSink::endPart() {
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
}

bool MultipartSink::write(const char* data, qint64 size) {
    if (m_state == Failed)
        return false;
    if (m_state == Done)
        return true; // epilogue is ignored
    m_buf.append(data, int(size));
    for (;;) {
        switch (m_state) {
        case Preamble: {
            const int at = m_buf.indexOf(m_dashBoundary);
            if (at < 0) {
                // Keep only what could still be the start of the boundary.
                if (m_buf.size() > m_dashBoundary.size())
                    m_buf.remove(0, m_buf.size() - m_dashBoundary.size());
                return true;
            }
            m_buf.remove(0, at + m_dashBoundary.size());
            m_state = AfterBoundary;
            break;
        }
        case AfterBoundary: {
            if (m_buf.size() < 2)
                return true;
            // Two dashes right after a boundary mark the closing one; everything after it is
            // epilogue.
            if (m_buf.startsWith("--")) {
                m_state = Done;
                m_buf.clear();
                return true;
            }
            // Optional transport padding before the line break.
            int i = 0;
            while (i < m_buf.size() && (m_buf.at(i) == ' ' || m_buf.at(i) == '\t'))
                ++i;
            if (m_buf.size() - i < 2)
                return true;
            if (m_buf.at(i) != '\r' || m_buf.at(i + 1) != '\n')
                return fail(QStringLiteral("malformed multipart boundary line"));
            m_buf.remove(0, i + 2);
            m_state = Headers;
            break;
        }
        case Headers: {
            const int end = m_buf.indexOf("\r\n\r\n");
            if (end < 0) {
                // If the blank line has not appeared within kMaxHeaderBlock bytes, the headers are
                // refused instead of buffered further.
                if (m_buf.size() > kMaxHeaderBlock)
                    return fail(QStringLiteral("multipart part headers too long"));
                return true;
            }
            if (!startPart(m_buf.left(end)))
                return false;
            m_buf.remove(0, end + 4);
            m_state = Data;
            break;
        }
        case Data: {
            const int at = m_buf.indexOf(m_delimiter);
            if (at < 0) {
                // Holds back delimiter length minus one bytes, because a delimiter may be split
                // across writes. With boundary XY the delimiter has 6 bytes, so a 10-byte buffer
                // without it emits 5 bytes and keeps 5.
                const int safe = m_buf.size() - (m_delimiter.size() - 1);
                if (safe > 0) {
                    if (!emitData(m_buf.constData(), safe))
                        return false;
                    m_buf.remove(0, safe);
                }
                return true;
            }
            if (!emitData(m_buf.constData(), at))
                return false;
            // Finding the delimiter closes the current part's spool file before the next boundary
            // line is parsed.
            endPart();
            m_buf.remove(0, at + m_delimiter.size());
            m_state = AfterBoundary;
            break;
        }
        case Done:
        case Failed:
            return m_state == Done;
        }
    }
}

bool MultipartSink::finish() {
    if (m_state == Failed)
        return false;
    // A body that stops anywhere before the closing boundary, even between parts, is an error.
    if (m_state != Done)
        return fail(QStringLiteral("multipart body ends before its closing boundary"));
    return true;
}

// An existing file at the destination is removed first, because QFile::rename does not overwrite.
// Clearing the spool path stops the destructor from deleting the moved file.
bool MultipartSink::claim(int index, const QString& destination) {
    if (index < 0 || index >= m_parts.size() || m_parts[index].spoolPath.isEmpty())
        return false;
    QFile::remove(destination);
    if (!QFile::rename(m_parts[index].spoolPath, destination))
        return false;
    m_parts[index].spoolPath.clear();
    return true;
}
