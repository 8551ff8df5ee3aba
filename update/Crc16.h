#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, most
// significant bit first, no final XOR, table-driven. The transmitter checks
// its internal firmware with it. Incremental, like Crc32.
class Crc16 {
public:
    Crc16() = default;
    void update(const void* data, size_t size);
    void update(const QByteArray& data) { update(data.constData(), static_cast<size_t>(data.size())); }
    void updateRepeated(uchar byte, size_t count);
    quint16 value() const { return m_crc; }

    static quint16 ccittFalse(const void* data, size_t size);
    static quint16 ccittFalse(const QByteArray& data);
    // The value the transmitter reports for an internal image: the image's
    // last two bytes are not covered (an image of two bytes or fewer gives 0xFFFF).
    static quint16 firmwareImage(const QByteArray& image);

private:
    quint16 m_crc = 0xFFFF;
};
