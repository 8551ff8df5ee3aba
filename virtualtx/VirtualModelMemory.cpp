/*
 * Simulates the transmitter's model memory: a system-data region, a set of model slots each
 * holding data and a name, and an order list. handle serves the layout query and import header
 * (0x64), chunk reads and writes (0x69), name reads and writes (0x6A, and 0x72 with arg1 0), the
 * order (0x76) and the store command (0x6B). Chunk and name writes need an accepted header, and a
 * completed store clears that acceptance, so each import starts with its own header. configure
 * rebuilds every region from pattern when sizes change, and load applies saved contents after it.
 */
#include "virtualtx/VirtualModelMemory.h"

#include "virtualtx/VirtualCommand.h"
#include "virtualtx/VirtualStateReader.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QJsonArray>
#include <QtEndian>

namespace {
constexpr int NameSize = VirtualModelMemory::NameSize;
constexpr quint32 Refused = 0xFF;

// Cuts at the first zero byte within the limit. "AB\0CD" with limit 5 gives "AB", and with limit 1
// gives "A".
QByteArray nameOf(const QByteArray& field, int limit) {
    const QByteArray f = field.left(qMin(limit, NameSize));
    const int zero = f.indexOf('\0');
    return zero < 0 ? f : f.left(zero);
}

// Data given shorter than its region is completed with the default pattern
// (the reader has refused longer data already).
QByteArray fitted(QByteArray bytes, int length, int seed) {
    // Given bytes are kept, and the tail comes from the same pattern. For example, 0x100 bytes for
    // a 0x2A0-byte region take pattern bytes 0x100 to 0x29F after them.
    if (bytes.size() < length)
        bytes.append(VirtualModelMemory::pattern(seed, length).mid(bytes.size()));
    return bytes;
}

QString toBase64(const QByteArray& b) { return QString::fromLatin1(b.toBase64()); }
} // namespace

// The same seed and length always give the same bytes. Seed 0 starts 5, 16, 27, and the modulo 251
// keeps every byte at 250 or below.
QByteArray VirtualModelMemory::pattern(int seed, int length) {
    // A negative length gives an empty array.
    QByteArray out(qMax(0, length), '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = char((seed * 37 + i * 11 + 5) % 251); // never 0xFF
    return out;
}

// The count is clamped to 0..MaxModelCount. With the reset sizes (8 slots of 0x2A0 plus 0x120 of
// system data), totalLength is 0x120 + 8 × 0x2A0 = 0x1620.
void VirtualModelMemory::configure(int count, quint32 length, quint32 systemLength) {
    modelCount = qBound(0, count, MaxModelCount);
    modelLength = length;
    systemDataLength = systemLength;
    totalLength = systemLength + quint32(modelCount) * length;
    systemData = pattern(1000, int(systemLength));
    // All slot data and names are replaced, so earlier contents are lost.
    modelSlots.resize(modelCount);
    order.clear();
    for (int s = 0; s < modelCount; ++s) {
        modelSlots[s].data = pattern(s, int(length));
        // Names are "MODEL 01", "MODEL 02" and so on, numbered from 1 with two digits.
        modelSlots[s].name = QStringLiteral("MODEL %1").arg(s + 1, 2, 10, QLatin1Char('0')).toLatin1();
        // The order lists slot indices 0 to count−1 as single bytes.
        order.append(char(s));
    }
}

// Configuring after default construction makes a reset start from eight slots rather than none.
void VirtualModelMemory::reset() {
    *this = VirtualModelMemory();
    configure(8, 0x2A0, 0x120);
}

// Layout: layoutC at 0, totalLength at 4, systemDataLength at 8, modelCount as one byte at 12 and
// modelLength at 16, all little-endian.
QByteArray VirtualModelMemory::layoutBlock() const {
    QByteArray b(256, '\0');
    uchar* p = reinterpret_cast<uchar*>(b.data());
    qToLittleEndian(layoutC, p);
    qToLittleEndian(totalLength, p + 4);
    qToLittleEndian(systemDataLength, p + 8);
    p[12] = uchar(modelCount);
    qToLittleEndian(modelLength, p + 16);
    return b;
}

// Region 1 is the system data and region 2 onward are the slots (region 2 = slot 0). Any other
// number gives nullptr, which handle checks.
QByteArray* VirtualModelMemory::region(quint32 number) {
    if (number == 1)
        return &systemData;
    // The subtraction happens only after number >= 2 holds, so it cannot wrap.
    if (number >= 2 && number - 2 < quint32(modelSlots.size()))
        return &modelSlots[int(number - 2)].data;
    return nullptr;
}

VirtualModelMemory::HeaderCheck VirtualModelMemory::checkHeader(const ImportHeader& h) const {
    if (h.layoutA != layoutA || h.layoutB != layoutB)
        return HeaderCheck::WrongLayout;
    if (h.modelLength != modelLength)
        return HeaderCheck::WrongModelLength;
    return HeaderCheck::Accepted;
}

bool VirtualModelMemory::chunkWriteFits(const QByteArray& r, const VirtualCommand& c) const {
    // The host writes whole 256-byte chunks from offset 0; only the region's
    // last chunk is shorter, and its data block is zero-filled.
    const quint32 size = quint32(r.size());
    // Chunks must start on a 256-byte boundary inside the region. For a 0x2A0-byte region the
    // chunks sit at 0, 0x100 and 0x200. The last one must have arg4 = 0xA0 and the others 0x100.
    if (c.arg3 % ChunkSize != 0 || c.arg3 >= size)
        return false;
    if (c.arg4 != qMin<quint32>(ChunkSize, size - c.arg3))
        return false;
    for (int i = int(c.arg4); i < c.data.size(); ++i)
        if (c.data.at(i) != 0)
            return false;
    return true;
}

bool VirtualModelMemory::handle(VirtualTransmitter& tx, const VirtualCommand& c) {
    const quint32 mode = tx.linkMode();
    // With enforceLinkModes off, every mode is accepted.
    auto inMode = [&](quint32 wanted) { return !enforceLinkModes || mode == wanted; };
    auto nameReply = [&](quint32 slot) {
        quint32 answered = slot;
        // While the fault count lasts, the neighbouring slot is answered instead: slot 0 becomes 1
        // and any other slot n becomes n−1.
        if (faults.wrongSlotReplies > 0) {
            --faults.wrongSlotReplies;
            answered = slot > 0 ? slot - 1 : slot + 1;
        }
        // A slot out of range is answered with an empty name and length 0.
        const QByteArray name = answered < quint32(modelSlots.size()) ? modelSlots.at(int(answered)).name : QByteArray();
        tx.reply(c, 0x6A, 0, answered, quint32(name.size()), 0, name);
    };

    // 0x72 counts as this module's only with arg1 0. Only these commands can be silenced by the
    // unanswered list.
    const bool mine = c.cmd == 0x64 || c.cmd == 0x69 || c.cmd == 0x6A || c.cmd == 0x6B || c.cmd == 0x76 ||
                      (c.cmd == 0x72 && c.arg1 == 0);
    if (mine && faults.unansweredCommands.contains(c.cmd))
        return true;
    switch (c.cmd) {
    case 0x64:
        // The layout query is answered in any link mode.
        if (c.arg1 == 0) {
            tx.reply(c, 0x64, 0, layoutA, 0, layoutB, layoutBlock());
            return true;
        }
        if (c.arg1 == 1) {
            if (!inMode(ImportLinkMode))
                return true;
            ++headerCount;
            // The fourth header word is read little-endian from the first four data bytes.
            lastHeader = ImportHeader{c.arg2, c.arg3, c.arg4, qFromLittleEndian<quint32>(c.data.constData())};
            // The product id is not compared: files of compatible kinds are imported too.
            headerAccepted = checkHeader(lastHeader) == HeaderCheck::Accepted;
            // The reply carries 1 for an accepted header and 0xFF for a refused one.
            tx.reply(c, 0x64, headerAccepted ? 1 : Refused);
            return true;
        }
        return false;
    case 0x69: {
        // arg1 1 writes and arg1 0 reads. Reads need link mode 3 and writes need the import mode,
        // and any other arg1 gets no reply.
        const bool write = c.arg1 == 1;
        if (c.arg1 > 1 || !inMode(write ? ImportLinkMode : 3))
            return true;
        // A lost chunk is matched on both region and offset, and it gets no reply.
        if (faults.lostChunkRegion >= 0 && c.arg2 == quint32(faults.lostChunkRegion) &&
            c.arg3 == faults.lostChunkOffset)
            return true;
        quint32 offset = c.arg3;
        // Only the reported offset shifts by 256. The data is still read from or written at arg3.
        if (faults.wrongOffsetReplies > 0) {
            --faults.wrongOffsetReplies;
            offset += 256;
        }
        QByteArray* r = region(c.arg2);
        // The end is computed in 64 bits so arg3 plus arg4 cannot wrap.
        const qint64 end = qint64(c.arg3) + qint64(c.arg4);
        // Reads accept any length up to 256 that ends inside the region. Writes also need an
        // accepted header and must pass chunkWriteFits.
        const bool fits = r && (write ? headerAccepted && chunkWriteFits(*r, c) : c.arg4 <= 256 && end <= r->size());
        if (!fits) {
            if (write)
                ++refusedWrites;
            // A refusal still echoes region, offset and length, and a refused write is counted.
            tx.reply(c, 0x69, Refused, c.arg2, offset, c.arg4, QByteArray(), chunkAckMs);
            return true;
        }
        if (write) {
            // The region keeps its size, because chunkWriteFits has limited arg4 to the bytes left
            // in it.
            r->replace(int(c.arg3), int(c.arg4), c.data.left(int(c.arg4)));
            tx.reply(c, 0x69, 1, c.arg2, offset, c.arg4, QByteArray(), chunkAckMs);
        } else {
            QByteArray chunk = r->mid(int(c.arg3), int(c.arg4));
            if (faults.blankRegion >= 0 && c.arg2 == quint32(faults.blankRegion))
                chunk = QByteArray(21, char(0xFF)) + chunk.mid(21);
            tx.reply(c, 0x69, 0, c.arg2, offset, c.arg4, chunk, chunkAckMs);
        }
        return true;
    }
    case 0x6A:
        if (c.arg1 == 0) {
            nameReply(c.arg2);
            return true;
        }
        if (c.arg1 == 1) {
            if (!inMode(ImportLinkMode))
                return true;
            // A name write is refused without an accepted header or when the slot does not exist.
            if (!headerAccepted || c.arg2 >= quint32(modelSlots.size())) {
                ++refusedWrites;
                tx.reply(c, 0x6A, Refused, c.arg2);
                return true;
            }
            // arg3 gives the name length, limited to NameSize, and the stored name ends at the
            // first zero within it.
            modelSlots[int(c.arg2)].name = nameOf(c.data, int(qMin<quint32>(c.arg3, NameSize)));
            tx.reply(c, 0x6A, 1, c.arg2);
            return true;
        }
        return false;
    case 0x72:
        if (c.arg1 != 0)
            return false;
        nameReply(c.arg2); // the slot form is answered like a name query
        return true;
    case 0x76:
        if (c.arg1 == 0) {
            // The order is returned as data, with its length in the second word.
            tx.reply(c, 0x76, 0, quint32(order.size()), 0, 0, order);
            return true;
        }
        if (c.arg1 == 1) {
            // An order write needs no header or link mode. arg2 gives the count, limited to 256
            // and to the data size.
            order = c.data.left(int(qMin<quint32>(c.arg2, 256)));
            tx.reply(c, 0x76, 1, quint32(order.size()));
            return true;
        }
        return false;
    case 0x6B:
        // Outside the import mode, or with the fault set, the store gets no reply at all.
        if (!inMode(ImportLinkMode) || faults.storeNeverConfirms)
            return true;
        // Each store first answers busy (second word 1) storeBusyAnswers times. With 2, the third
        // call stores, and the count starts over after each store.
        if (m_busyGiven < storeBusyAnswers) {
            ++m_busyGiven;
            tx.reply(c, 0x6B, 0, 1);
            return true;
        }
        ++storeCount;
        m_busyGiven = 0;
        headerAccepted = false; // the next import announces itself again
        tx.reply(c, 0x6B, 0, 0);
        return true;
    default:
        return false;
    }
}

void VirtualModelMemory::load(const VirtualStateReader& root) {
    if (!root.contains(QStringLiteral("modelMemory")))
        return;
    const VirtualStateReader m = root.object(QStringLiteral("modelMemory"));
    // Loading starts from the current sizes, so keys that are missing keep them.
    int count = modelCount;
    quint32 length = modelLength;
    quint32 systemLength = systemDataLength;
    m.number(QStringLiteral("modelCount"), 0, MaxModelCount, &count);
    m.number(QStringLiteral("modelLength"), 0, MaxModelLength, &length);
    m.number(QStringLiteral("systemDataLength"), 0, MaxSystemDataLength, &systemLength);
    if (!root.ok())
        return; // sizes first: nothing is allocated for a size out of range
    // configure replaces all contents and names with defaults before the loaded contents below are
    // applied.
    configure(count, length, systemLength);
    m.number(QStringLiteral("layoutA"), 0, VirtualStateReader::MaxWord, &layoutA);
    m.number(QStringLiteral("layoutB"), 0, VirtualStateReader::MaxWord, &layoutB);
    m.number(QStringLiteral("layoutC"), 0, VirtualStateReader::MaxWord, &layoutC);
    // Read after configure, so a saved totalLength overrides the computed one.
    m.number(QStringLiteral("totalLength"), 0, VirtualStateReader::MaxWord, &totalLength);
    QByteArray bytes;
    // System data longer than its region is refused, and shorter data is completed by fitted.
    if (m.bytes(QStringLiteral("systemDataBase64"), int(systemDataLength), &bytes))
        systemData = fitted(bytes, int(systemDataLength), 1000);
    QList<VirtualStateReader> list;
    // At most one object per configured slot is read.
    m.objects(QStringLiteral("slots"), modelSlots.size(), &list);
    for (int s = 0; s < list.size(); ++s) {
        const VirtualStateReader& o = list.at(s);
        if (o.bytes(QStringLiteral("dataBase64"), int(modelLength), &bytes))
            modelSlots[s].data = fitted(bytes, int(modelLength), s);
        QString text;
        // nameBase64 takes precedence over "name". Text names are UTF-8 encoded and cut at the
        // first zero.
        if (o.bytes(QStringLiteral("nameBase64"), NameSize, &bytes))
            modelSlots[s].name = bytes; // the whole field: bytes after a zero are kept
        else if (o.text(QStringLiteral("name"), NameSize, &text))
            modelSlots[s].name = nameOf(text.toUtf8(), NameSize);
    }
    // An order longer than one chunk (256 bytes) is refused.
    m.bytes(QStringLiteral("orderBase64"), ChunkSize, &order);
    m.number(QStringLiteral("storeBusyAnswers"), 0, VirtualStateReader::MaxCount, &storeBusyAnswers);
    m.number(QStringLiteral("chunkAckMs"), 0, VirtualStateReader::MaxDelayMs, &chunkAckMs);
    m.boolean(QStringLiteral("enforceLinkModes"), &enforceLinkModes);
    const VirtualStateReader f = m.object(QStringLiteral("faults"));
    f.number(QStringLiteral("wrongSlotReplies"), 0, VirtualStateReader::MaxCount, &faults.wrongSlotReplies);
    f.number(QStringLiteral("wrongOffsetReplies"), 0, VirtualStateReader::MaxCount, &faults.wrongOffsetReplies);
    // Regions run from 1 to modelCount + 1, hence the upper bound, and -1 turns the fault off.
    f.number(QStringLiteral("lostChunkRegion"), -1, MaxModelCount + 1, &faults.lostChunkRegion);
    f.number(QStringLiteral("lostChunkOffset"), 0, VirtualStateReader::MaxWord, &faults.lostChunkOffset);
    f.number(QStringLiteral("blankRegion"), -1, MaxModelCount + 1, &faults.blankRegion);
    f.boolean(QStringLiteral("storeNeverConfirms"), &faults.storeNeverConfirms);
    QList<qint64> codes;
    // The list is replaced only when numbers returns true. Otherwise the previous list stays.
    if (f.numbers(QStringLiteral("unansweredCommands"), 256, 0, VirtualStateReader::MaxWord, &codes)) {
        faults.unansweredCommands.clear();
        for (qint64 code : codes)
            faults.unansweredCommands.append(quint32(code));
    }
}

// Names are saved as Base64 so bytes after a zero survive. load reads them back through
// nameBase64.
void VirtualModelMemory::save(QJsonObject& root) const {
    QJsonObject m;
    m.insert(QStringLiteral("layoutA"), double(layoutA));
    m.insert(QStringLiteral("layoutB"), double(layoutB));
    m.insert(QStringLiteral("layoutC"), double(layoutC));
    m.insert(QStringLiteral("totalLength"), double(totalLength));
    m.insert(QStringLiteral("systemDataLength"), double(systemDataLength));
    m.insert(QStringLiteral("modelCount"), modelCount);
    m.insert(QStringLiteral("modelLength"), double(modelLength));
    m.insert(QStringLiteral("systemDataBase64"), toBase64(systemData));
    QJsonArray list;
    for (const Slot& s : modelSlots)
        list.append(QJsonObject{{QStringLiteral("dataBase64"), toBase64(s.data)},
                                {QStringLiteral("nameBase64"), toBase64(s.name)}});
    m.insert(QStringLiteral("slots"), list);
    m.insert(QStringLiteral("orderBase64"), toBase64(order));
    m.insert(QStringLiteral("storeBusyAnswers"), storeBusyAnswers);
    m.insert(QStringLiteral("chunkAckMs"), double(chunkAckMs));
    m.insert(QStringLiteral("enforceLinkModes"), enforceLinkModes);
    QJsonObject f;
    f.insert(QStringLiteral("wrongSlotReplies"), faults.wrongSlotReplies);
    f.insert(QStringLiteral("wrongOffsetReplies"), faults.wrongOffsetReplies);
    f.insert(QStringLiteral("lostChunkRegion"), faults.lostChunkRegion);
    f.insert(QStringLiteral("lostChunkOffset"), double(faults.lostChunkOffset));
    f.insert(QStringLiteral("blankRegion"), faults.blankRegion);
    f.insert(QStringLiteral("storeNeverConfirms"), faults.storeNeverConfirms);
    QJsonArray unanswered;
    for (quint32 code : faults.unansweredCommands)
        unanswered.append(double(code));
    f.insert(QStringLiteral("unansweredCommands"), unanswered);
    m.insert(QStringLiteral("faults"), f);
    root.insert(QStringLiteral("modelMemory"), m);
}
