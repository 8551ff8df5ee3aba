#include "platform/TarGzWriter.h"

#include "update/Crc32.h"

#include <QtEndian>

#include <cstring>

namespace {
constexpr int kBlock = 512;

void putOctal(char* field, int width, quint64 value) {
    // width - 1 octal digits and a terminating NUL.
    QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    std::memcpy(field, digits.constData(), static_cast<size_t>(width - 1));
    field[width - 1] = '\0';
}
} // namespace

TarGzWriter::TarGzWriter(const QDateTime& mtime)
    : m_mtime(static_cast<quint32>(qMax<qint64>(0, mtime.toSecsSinceEpoch()))) {}

QByteArray TarGzWriter::header(const QByteArray& name, qint64 size) const {
    char h[kBlock] = {};
    std::memcpy(h, name.constData(), static_cast<size_t>(name.size())); // name[100]
    putOctal(h + 100, 8, 0644);                                           // mode
    putOctal(h + 108, 8, 0);                                              // uid
    putOctal(h + 116, 8, 0);                                              // gid
    putOctal(h + 124, 12, static_cast<quint64>(size));                    // size
    putOctal(h + 136, 12, m_mtime);                                       // mtime
    std::memset(h + 148, ' ', 8);                                         // checksum, counted as spaces
    h[156] = '0';                                                         // regular file
    std::memcpy(h + 257, "ustar", 6);                                     // magic with NUL
    std::memcpy(h + 263, "00", 2);                                        // version
    unsigned sum = 0;
    for (int i = 0; i < kBlock; ++i)
        sum += static_cast<unsigned char>(h[i]);
    putOctal(h + 148, 7, sum); // six digits and NUL; the eighth byte stays a space
    return QByteArray(h, kBlock);
}

bool TarGzWriter::addFile(const QString& name, const QByteArray& data) {
    const QByteArray n = name.toUtf8();
    if (n.isEmpty() || n.size() > 99 || n.startsWith('/') || n.contains('\\') || n.contains('\0'))
        return false;
    for (const QByteArray& part : n.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    m_tar += header(n, data.size());
    m_tar += data;
    const int pad = (kBlock - data.size() % kBlock) % kBlock;
    m_tar += QByteArray(pad, '\0');
    return true;
}

QByteArray TarGzWriter::tar() const {
    return m_tar + QByteArray(2 * kBlock, '\0'); // two zero blocks end the archive
}

QByteArray TarGzWriter::finish() const { return gzip(tar(), m_mtime); }

QByteArray TarGzWriter::gzip(const QByteArray& data, quint32 mtime) {
    // qCompress gives a 4-byte length, a 2-byte zlib header, the raw deflate
    // stream and a 4-byte Adler-32; gzip wraps the same raw stream.
    const QByteArray z = qCompress(data, 9);
    if (z.size() < 10)
        return QByteArray();
    const QByteArray deflate = z.mid(6, z.size() - 10);
    QByteArray out;
    out.reserve(deflate.size() + 18);
    const char head[4] = {'\x1f', '\x8b', 8, 0}; // magic, deflate, no flags
    out.append(head, 4);
    uchar word[4];
    qToLittleEndian(mtime, word);
    out.append(reinterpret_cast<const char*>(word), 4);
    out.append('\x02'); // best compression
    out.append('\x03'); // Unix
    out += deflate;
    qToLittleEndian(Crc32::compute(data, 0), word); // the common CRC-32 starts from 0xFFFFFFFF
    out.append(reinterpret_cast<const char*>(word), 4);
    qToLittleEndian(static_cast<quint32>(data.size()), word);
    out.append(reinterpret_cast<const char*>(word), 4);
    return out;
}
