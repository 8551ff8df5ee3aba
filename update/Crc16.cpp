/*
 * Computes the CRC-16 with a table built at compile time. update and updateRepeated carry the
 * register in m_crc between calls, and the static helpers start a fresh one at 0xFFFF.
 */
#include "update/Crc16.h"

#include <array>

namespace {
constexpr std::array<quint16, 256> makeTable() {
    std::array<quint16, 256> t{};
    for (int i = 0; i < 256; ++i) {
        quint16 r = static_cast<quint16>(i << 8);
        for (int b = 0; b < 8; ++b)
            r = static_cast<quint16>((r & 0x8000) ? (r << 1) ^ 0x1021 : (r << 1));
        t[static_cast<size_t>(i)] = r;
    }
    return t;
}
constexpr std::array<quint16, 256> kTable = makeTable();

inline quint16 step(quint16 crc, uchar byte) {
    return static_cast<quint16>((crc << 8) ^ kTable[((crc >> 8) ^ byte) & 0xFF]);
}
} // namespace

void Crc16::update(const void* data, size_t size) {
    const uchar* p = static_cast<const uchar*>(data);
    quint16 crc = m_crc;
    for (size_t i = 0; i < size; ++i)
        crc = step(crc, p[i]);
    m_crc = crc;
}

void Crc16::updateRepeated(uchar byte, size_t count) {
    quint16 crc = m_crc;
    for (size_t i = 0; i < count; ++i)
        crc = step(crc, byte);
    m_crc = crc;
}

quint16 Crc16::ccittFalse(const void* data, size_t size) {
    Crc16 c;
    c.update(data, size);
    return c.value();
}

quint16 Crc16::ccittFalse(const QByteArray& data) {
    return ccittFalse(data.constData(), static_cast<size_t>(data.size()));
}

quint16 Crc16::firmwareImage(const QByteArray& image) {
    // A 10-byte image covers bytes 0 to 7; with two bytes or fewer nothing is fed and the initial
    // 0xFFFF comes back.
    const int covered = image.size() > 2 ? image.size() - 2 : 0;
    return ccittFalse(image.constData(), static_cast<size_t>(covered));
}
