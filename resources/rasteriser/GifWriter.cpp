/*
 * Encodes opaque frames as an endlessly looping GIF89a. encode converts every frame to RGB32 and
 * builds one shared palette of the most frequent colours. Each frame's pixels are then turned into
 * palette indices, nearest colour for the rest, and those indices are LZW-compressed into
 * length-prefixed sub-blocks. write checks that there is at least one frame and that all share one
 * size, then stores the result through QSaveFile.
 */
#include "GifWriter.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <algorithm>

namespace {

// Writes a 16-bit value little-endian, as GIF stores it: 300 becomes 0x2C, 0x01.
void putWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Packs variable-width codes least significant bit first, as GIF wants.
class BitPacker
{
public:
    // Fewer than 8 bits remain before each call and codes are at most 12 bits wide, so the 32-bit
    // accumulator never overflows. Example: put(4,3) then put(5,3) leaves acc 44 in 6 bits and no
    // byte yet.
    void put(int code, int width)
    {
        m_acc |= quint32(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.append(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    // The last partial byte is padded with zero high bits.
    QByteArray finish()
    {
        if (m_bits > 0)
            m_bytes.append(char(m_acc & 0xFF));
        m_acc = 0;
        m_bits = 0;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_acc = 0;
    int m_bits = 0;
};

// Squared RGB distance; alpha is ignored and no square root is needed just to compare.
int distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

} // namespace

QVector<QRgb> GifWriter::buildPalette(const QList<QImage> &frames)
{
    QHash<QRgb, int> counts;
    for (const QImage &frame : frames) {
        for (int y = 0; y < frame.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                ++counts[line[x] | 0xFF000000u];
        }
    }
    QVector<QPair<int, QRgb>> ranked;
    ranked.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        ranked.append({it.value(), it.key()});
    // Most frequent first; ties broken by colour so the output is reproducible.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QVector<QRgb> palette;
    for (int i = 0; i < ranked.size() && i < 256; ++i)
        palette.append(ranked.at(i).second);
    // A GIF colour table has at least two entries, so a one-colour picture gets a black spare.
    while (palette.size() < 2)
        palette.append(0xFF000000u);
    return palette;
}

QByteArray GifWriter::indexFrame(const QImage &frame, const QVector<QRgb> &palette)
{
    QHash<QRgb, int> lookup;
    for (int i = 0; i < palette.size(); ++i)
        lookup.insert(palette.at(i), i);
    QByteArray indices;
    indices.reserve(frame.width() * frame.height());
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb colour = line[x] | 0xFF000000u;
            auto it = lookup.constFind(colour);
            if (it == lookup.constEnd()) {
                int best = 0;
                for (int i = 1; i < palette.size(); ++i) {
                    if (distance(colour, palette.at(i)) < distance(colour, palette.at(best)))
                        best = i;
                }
                // Caching the nearest index means each colour outside the palette is searched only
                // once per frame. On a tie the lower index wins, because the comparison is strict.
                it = lookup.insert(colour, best);
            }
            indices.append(char(it.value()));
        }
    }
    return indices;
}

QByteArray GifWriter::compress(const QByteArray &indices, int minCodeSize)
{
    // With minCodeSize 2: clear 4, end 5, first new code 6, starting width 3.
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    BitPacker packer;
    int width = minCodeSize + 1;
    int nextCode = endCode + 1;
    // Dictionary keyed by (prefix code << 8 | next byte).
    QHash<quint32, int> dictionary;
    packer.put(clearCode, width);
    if (indices.isEmpty()) {
        packer.put(endCode, width);
        return packer.finish();
    }
    // Single indices are never stored: an index value is its own code, so only longer strings
    // enter the dictionary.
    int prefix = quint8(indices.at(0));
    for (int i = 1; i < indices.size(); ++i) {
        const quint8 byte = quint8(indices.at(i));
        // The prefix code is below 4096, so the key fits in 20 bits.
        const quint32 key = (quint32(prefix) << 8) | byte;
        const auto it = dictionary.constFind(key);
        if (it != dictionary.constEnd()) {
            prefix = it.value();
            continue;
        }
        packer.put(prefix, width);
        if (nextCode < 4096) {
            dictionary.insert(key, nextCode);
            // The decoder widens one code later than the encoder adds the entry.
            if (nextCode == (1 << width) && width < 12)
                ++width;
            ++nextCode;
        } else {
            // With the table full, the clear code is sent at width 12 and coding restarts from the
            // initial state. The string that missed is not stored.
            packer.put(clearCode, width);
            dictionary.clear();
            width = minCodeSize + 1;
            nextCode = endCode + 1;
        }
        prefix = byte;
    }
    packer.put(prefix, width);
    packer.put(endCode, width);
    return packer.finish();
}

QByteArray GifWriter::encode(const QList<QImage> &frames, int delayCs)
{
    QList<QImage> rgb;
    for (const QImage &frame : frames)
        rgb.append(frame.convertToFormat(QImage::Format_RGB32));
    const QVector<QRgb> palette = buildPalette(rgb);
    // Smallest width whose table holds the palette: 5 colours give bits 3, so a table of 8 with 3
    // black pads.
    int bits = 1;
    while ((1 << bits) < palette.size())
        ++bits;
    const int tableSize = 1 << bits;
    const int width = rgb.isEmpty() ? 0 : rgb.first().width();
    const int height = rgb.isEmpty() ? 0 : rgb.first().height();

    QByteArray out("GIF89a");
    putWord(out, width);
    putWord(out, height);
    // For bits 3 this byte is 0x80|0x20|0x02 = 0xA2.
    out.append(char(0x80 | ((bits - 1) << 4) | (bits - 1))); // global table, its size
    out.append(char(0));                                      // background index
    out.append(char(0));                                      // square pixels
    for (int i = 0; i < tableSize; ++i) {
        const QRgb c = i < palette.size() ? palette.at(i) : 0xFF000000u;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Application extension: loop forever.
    out.append("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01", 16);
    // A loop count of 0 means repeat forever.
    putWord(out, 0);
    out.append(char(0));

    // GIF requires a minimum code size of at least 2, even for a two-colour table.
    const int minCodeSize = qMax(2, bits);
    for (const QImage &frame : rgb) {
        out.append("\x21\xF9\x04", 3); // graphic control extension
        out.append(char(0x04));       // leave the frame in place, no transparency
        putWord(out, delayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C)); // image descriptor
        putWord(out, 0);
        putWord(out, 0);
        putWord(out, width);
        putWord(out, height);
        // No local colour table and no interlacing; every frame uses the global palette.
        out.append(char(0));
        out.append(char(minCodeSize));
        const QByteArray data = compress(indexFrame(frame, palette), minCodeSize);
        // The data is split into sub-blocks of at most 255 bytes, each preceded by its length: 600
        // bytes become 255, 255 and 90, ended by the zero byte.
        for (int pos = 0; pos < data.size(); pos += 255) {
            const int len = qMin(255, data.size() - pos);
            out.append(char(len));
            out.append(data.constData() + pos, len);
        }
        out.append(char(0));
    }
    // The GIF trailer byte ends the file.
    out.append(char(0x3B));
    return out;
}

bool GifWriter::write(const QString &path, const QList<QImage> &frames, int delayCs,
                      QString *error)
{
    if (frames.isEmpty()) {
        *error = QStringLiteral("no frames");
        return false;
    }
    // Each frame must match the first frame's size, because encode writes one logical screen size
    // taken from the first frame.
    for (const QImage &frame : frames) {
        if (frame.size() != frames.first().size()) {
            *error = QStringLiteral("frames differ in size");
            return false;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(encode(frames, delayCs));
    // Only a successful commit replaces the file at path; on failure the earlier file stays.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
