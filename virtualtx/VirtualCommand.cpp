/*
 * Converts between the fixed 280-byte report and the two structs. Each report is six little-endian
 * 32-bit words at offsets 0 to 20, followed by 256 data bytes at offset 24.
 */
#include "virtualtx/VirtualCommand.h"

#include <QtEndian>

VirtualCommand VirtualCommand::parse(const unsigned char* r) {
    VirtualCommand c;
    c.seq = qFromLittleEndian<quint32>(r);
    c.cmd = qFromLittleEndian<quint32>(r + 4);
    c.arg1 = qFromLittleEndian<quint32>(r + 8);
    c.arg2 = qFromLittleEndian<quint32>(r + 12);
    c.arg3 = qFromLittleEndian<quint32>(r + 16);
    c.arg4 = qFromLittleEndian<quint32>(r + 20);
    // The caller must supply at least 280 readable bytes. The data bytes are copied into a
    // QByteArray, so the struct does not point into the report.
    c.data = QByteArray(reinterpret_cast<const char*>(r + 24), 256);
    return c;
}

QByteArray VirtualReply::serialize() const {
    QByteArray out(280, '\0');
    uchar* p = reinterpret_cast<uchar*>(out.data());
    const quint32 words[6] = {echo, cmd, arg1, arg2, arg3, arg4};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian(words[i], p + 4 * i);
    // Data longer than 256 bytes is cut off. Shorter data leaves the rest of the buffer zero, so
    // every reply has the full 280 bytes.
    const QByteArray d = data.left(256);
    memcpy(p + 24, d.constData(), static_cast<size_t>(d.size()));
    return out;
}
