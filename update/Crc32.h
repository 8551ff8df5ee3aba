#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// CRC-32 with the reflected polynomial 0xEDB88320 and an explicit seed: the
// register starts at the complement of the seed and the result is
// complemented. With the seed 0xFFFFFFFF the register starts at 0, which is
// what the transmitter computes over its external flash (the common CRC-32
// starts from 0xFFFFFFFF instead). Incremental, so a long range can be fed
// in pieces.
class Crc32 {
public:
    static constexpr quint32 DefaultSeed = 0xFFFFFFFFu;

    explicit Crc32(quint32 seed = DefaultSeed) : m_reg(~seed) {}
    void update(const void* data, size_t size);
    void update(const QByteArray& data) { update(data.constData(), static_cast<size_t>(data.size())); }
    // Feeds the same byte count times (erased flash reads as 0xFF).
    void updateRepeated(uchar byte, size_t count);
    quint32 value() const { return ~m_reg; }

    static quint32 compute(const QByteArray& data, quint32 seed = DefaultSeed);

private:
    quint32 m_reg;
};
