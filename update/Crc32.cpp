/*
 * Computes the reflected CRC-32 byte by byte from a compile-time table, keeping the uncomplemented
 * register in m_reg between updates.
 */
#include "update/Crc32.h"

#include <array>

namespace {
constexpr std::array<quint32, 256> makeTable() {
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 r = i;
        for (int b = 0; b < 8; ++b)
            r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : (r >> 1);
        t[i] = r;
    }
    return t;
}
constexpr std::array<quint32, 256> kTable = makeTable();
} // namespace

void Crc32::update(const void* data, size_t size) {
    const uchar* p = static_cast<const uchar*>(data);
    quint32 r = m_reg;
    for (size_t i = 0; i < size; ++i)
        r = kTable[(r ^ p[i]) & 0xFFu] ^ (r >> 8);
    m_reg = r;
}

void Crc32::updateRepeated(uchar byte, size_t count) {
    quint32 r = m_reg;
    for (size_t i = 0; i < count; ++i)
        r = kTable[(r ^ byte) & 0xFFu] ^ (r >> 8);
    m_reg = r;
}

quint32 Crc32::compute(const QByteArray& data, quint32 seed) {
    // With the default seed the register starts at 0, so empty data returns 0xFFFFFFFF; seed 0
    // gives the common CRC-32 start of 0xFFFFFFFF.
    Crc32 c(seed);
    c.update(data);
    return c.value();
}
