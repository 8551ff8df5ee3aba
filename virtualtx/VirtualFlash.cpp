/*
 * Simulates the transmitter's internal and external firmware flash behind commands 0x03 to 0x08.
 * handle checks the command range and link mode and applies any configured fault. It then erases,
 * programs a block, computes a checksum or resets, and answers through tx.reply with a configured
 * device delay. Writes pass through programBytes, which can only clear bits. Reads and checksums
 * pass through range and feed, which treat bytes beyond the stored arrays as 0xFF, so memory grows
 * only with what was written. load and save map every field and fault to one "flash" JSON object.
 */
#include "virtualtx/VirtualFlash.h"

#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualStateReader.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {
// The device's own checksums, bit by bit: sharing the host's table-driven code
// would let a defect in it pass every end-to-end check unnoticed.
struct DeviceCrc16 { // polynomial 0x1021, initial 0xFFFF, MSB first, no final XOR
    // The register starts at 0xFFFF and each byte is combined into its top eight bits.
    quint16 crc = 0xFFFF;
    void feedByte(uchar b) {
        // Placing the byte in the high half makes the loop below process its most significant bit
        // first.
        crc ^= static_cast<quint16>(b << 8);
        for (int i = 0; i < 8; ++i)
            crc = static_cast<quint16>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : (crc << 1));
    }
    // update and updateRepeated feed the same register, so stored bytes and erased 0xFF runs can
    // be mixed in one checksum.
    void update(const char* p, quint32 n) {
        for (quint32 i = 0; i < n; ++i)
            feedByte(static_cast<uchar>(p[i]));
    }
    // Feeds n copies of one byte without building an array, so an erased range of megabytes costs
    // no memory.
    void updateRepeated(uchar b, quint32 n) {
        for (quint32 i = 0; i < n; ++i)
            feedByte(b);
    }
    quint16 value() const { return crc; }
};

// Reflected form: bits leave the register from the low end.
struct DeviceCrc32 { // reflected 0xEDB88320; register starts at ~seed, result complemented
    quint32 reg;
    // Starting at ~seed means a seed of 0 gives the usual 0xFFFFFFFF start, and a previous result
    // used as the seed continues that checksum.
    explicit DeviceCrc32(quint32 seed) : reg(~seed) {}
    void feedByte(uchar b) {
        // The byte enters the low eight bits, so its least significant bit is processed first.
        reg ^= b;
        for (int i = 0; i < 8; ++i)
            reg = (reg & 1u) ? (reg >> 1) ^ 0xEDB88320u : (reg >> 1);
    }
    void update(const char* p, quint32 n) {
        for (quint32 i = 0; i < n; ++i)
            feedByte(static_cast<uchar>(p[i]));
    }
    void updateRepeated(uchar b, quint32 n) {
        for (quint32 i = 0; i < n; ++i)
            feedByte(b);
    }
    // The complement here matches the complement of the seed in the constructor.
    quint32 value() const { return ~reg; }
};

// Clears bits only, as NOR flash does; the array grows (with erased bytes) as needed.
void programBytes(QByteArray& flash, quint32 offset, const char* data, quint32 length) {
    // The end is computed in 64 bits so offset plus length cannot wrap past 2^32.
    const qint64 end = static_cast<qint64>(offset) + length;
    if (end > VirtualFlash::MaxCapacity)
        return; // callers check the capacity; this only guards the array
    // The array grows with 0xFF so any gap before the offset reads as erased. For example, writing
    // 16 bytes at 0x100 into an empty array makes it 0x110 bytes long, and the first 0x100 of them
    // are 0xFF.
    if (flash.size() < end)
        flash.append(QByteArray(static_cast<int>(end - flash.size()), char(0xFF)));
    char* p = flash.data() + offset;
    // AND keeps only bits set in both. Writing 0xF0 over 0x0F gives 0x00, so a second write
    // without an erase can only clear more bits.
    for (quint32 i = 0; i < length; ++i)
        p[i] = static_cast<char>(p[i] & data[i]);
}

QByteArray range(const QByteArray& flash, quint32 offset, quint32 length) {
    // Clamping the length keeps the int conversions below positive.
    length = qMin<quint32>(length, VirtualFlash::MaxCapacity);
    // An offset past the stored data starts mid at the end and gives an empty array, which the
    // padding below fills entirely with 0xFF.
    QByteArray out = flash.mid(static_cast<int>(qMin<quint32>(offset, static_cast<quint32>(flash.size()))),
                               static_cast<int>(length));
    if (static_cast<quint32>(out.size()) < length)
        out.append(QByteArray(static_cast<int>(length) - out.size(), char(0xFF)));
    return out;
}

// Feeds [offset, offset+length) of a flash array, erased bytes included, without copying it.
template <class Crc> void feed(Crc& crc, const QByteArray& flash, quint32 offset, quint32 length) {
    // inStore is the part of the range backed by stored bytes. For example, 0x300 bytes at offset
    // 0x200 of a 0x400-byte array feed 0x200 stored bytes, then 0x100 bytes of 0xFF.
    const quint32 stored = static_cast<quint32>(flash.size());
    const quint32 inStore = offset < stored ? qMin(length, stored - offset) : 0;
    if (inStore > 0)
        crc.update(flash.constData() + offset, inStore);
    crc.updateRepeated(0xFF, length - inStore);
}
} // namespace

// Assigning a default-constructed object restores every timing, capacity and fault, and drops both
// flash arrays.
void VirtualFlash::reset() {
    *this = VirtualFlash();
}

QByteArray VirtualFlash::versionMarker() {
    return QByteArrayLiteral("KORVEX-FW-VERSION:");
}

QByteArray VirtualFlash::internalRange(quint32 offset, quint32 length) const {
    return range(internalFlash, offset, length);
}

QByteArray VirtualFlash::externalRange(quint32 offset, quint32 length) const {
    return range(externalFlash, offset, length);
}

// The announced image size minus two bytes is covered. A size of 0, 1 or 2 covers nothing, and the
// result is the initial 0xFFFF.
quint16 VirtualFlash::internalCrc16() const {
    DeviceCrc16 crc;
    feed(crc, internalFlash, 0, internalImageSize > 2 ? internalImageSize - 2 : 0);
    return crc.value();
}

// arg1 is the address, arg2 the length and arg3 the target (1 internal, 2 external). Any other
// target, or any check that fails, returns false and the block is not written.
bool VirtualFlash::writeBlock(const VirtualCommand& c) {
    const quint32 length = c.arg2;
    // A block carries 1 to 256 bytes.
    if (length == 0 || length > 256)
        return false;
    // The host zero-fills a short block; anything else there is a malformed packet.
    for (int i = static_cast<int>(length); i < c.data.size(); ++i)
        if (c.data.at(i) != 0)
            return false;
    if (c.arg3 == 1) {
        // The check uses two comparisons so arg1 plus length cannot wrap. With a capacity of
        // 0x400000, a 256-byte block at 0x3FFF00 fits and one at 0x3FFF01 is refused.
        if (c.arg1 > internalCapacity || length > internalCapacity - c.arg1)
            return false;
        programBytes(internalFlash, c.arg1, c.data.constData(), length);
        return true;
    }
    if (c.arg3 == 2) {
        // External addresses are absolute, starting at ExternalBase, and are stored at an offset
        // from it.
        if (c.arg1 < ExternalBase)
            return false;
        const quint32 offset = c.arg1 - ExternalBase;
        if (offset > externalCapacity || length > externalCapacity - offset)
            return false;
        programBytes(externalFlash, offset, c.data.constData(), length);
        return true;
    }
    return false;
}

void VirtualFlash::eraseSector(quint32 address) {
    // The offset is rounded down to a sector boundary. Address 0x95000 gives offset 0x15000, so
    // the sector starts at 0x10000. The caller must pass an address at or above ExternalBase.
    const quint32 start = (address - ExternalBase) / SectorSize * SectorSize;
    const quint32 stored = static_cast<quint32>(externalFlash.size());
    if (start >= stored)
        return; // never written: already erased
    // A sector that is only partly stored is filled only up to the stored end. The rest already
    // reads as 0xFF.
    const quint32 end = qMin(start + SectorSize, stored);
    std::fill(externalFlash.begin() + start, externalFlash.begin() + end, char(0xFF));
}

void VirtualFlash::startImage(VirtualTransmitter& tx) {
    // Counts every reset, and it is saved with the state.
    ++resets;
    // Records the checksum of the image this reset starts, using the size announced by the last
    // erase.
    runningCrc16 = internalCrc16();
    // The marker is searched for in the whole internal array, not just the announced image.
    const int at = internalFlash.indexOf(versionMarker());
    if (at >= 0) {
        // At most 11 characters follow the marker: three parts of up to three digits and two dots.
        const QString text = QString::fromLatin1(internalFlash.mid(at + versionMarker().size(), 11));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})")).match(text);
        // The identity's firmware version changes only when all three parts are below 256 and the
        // transmitter has an identity module. Otherwise the old version stays.
        if (m.hasMatch() && m.captured(1).toInt() < 256 && m.captured(2).toInt() < 256 &&
            m.captured(3).toInt() < 256 && tx.identity())
            tx.identity()->txFirmwareVersion = m.captured(0);
    }
}

bool VirtualFlash::handle(VirtualTransmitter& tx, const VirtualCommand& c) {
    // Returning false leaves commands outside 0x03 to 0x08 unhandled by this module.
    if (c.cmd < 0x03 || c.cmd > 0x08)
        return false;
    // Outside update mode, firmware commands are treated like unknown ones and not handled here.
    if (tx.linkMode() != UpdateLinkMode)
        return false; // firmware commands are heard in update mode only
    // A muted command counts as handled but gets no reply.
    if (faults.mute.contains(c.cmd))
        return true;
    switch (c.cmd) {
    case 0x03:
        // An announced size over the capacity is swallowed without a reply and without erasing.
        if (c.arg1 > internalCapacity)
            return true;
        // An erase drops the whole internal array, so everything reads 0xFF until written.
        internalFlash.clear();
        internalImageSize = c.arg1;
        tx.reply(c, 0x03, c.arg1, 0, 0, 0, QByteArray(), eraseMs);
        return true;
    case 0x04:
        // Only the external flash (arg2 = 2) is erased by sector, and the address must fall inside
        // it.
        if (c.arg2 != 2 || c.arg1 < ExternalBase || c.arg1 - ExternalBase >= externalCapacity)
            return true;
        eraseSector(c.arg1);
        tx.reply(c, 0x04, c.arg1, c.arg2, 0, 0, QByteArray(), sectorEraseMs);
        return true;
    case 0x05: {
        // blocksBeforeUnplug counts down with each accepted block. When it reaches 0, the next
        // block pulls the cable instead of being written, and -1 disarms the fault.
        if (faults.blocksBeforeUnplug == 0) {
            faults.blocksBeforeUnplug = -1;
            tx.scheduleUnplug(-1); // the cable is out until someone plugs it in again
            return true;
        }
        // Once acksBeforeStop reaches 0, blocks are dropped unwritten and unanswered. A value of
        // -1 never reaches 0.
        if (faults.acksBeforeStop == 0)
            return true;
        // A malformed or out-of-range block gets no reply at all.
        if (!writeBlock(c))
            return true;
        // Both counters change only for blocks that were actually written.
        if (faults.blocksBeforeUnplug > 0)
            --faults.blocksBeforeUnplug;
        if (faults.acksBeforeStop > 0)
            --faults.acksBeforeStop;
        quint32 ackAddress = c.arg1;
        // A positive count affects that many blocks. A value of -1 affects every block without
        // counting down.
        if (faults.wrongAckAddresses != 0) {
            ackAddress = c.arg1 + 1; // never the address of any block
            if (faults.wrongAckAddresses > 0)
                --faults.wrongAckAddresses;
        }
        tx.reply(c, 0x05, ackAddress, c.arg2, c.arg3, 0, QByteArray(), writeMs);
        return true;
    }
    case 0x06: {
        if (c.arg1 < ExternalBase)
            return true;
        const quint32 offset = c.arg1 - ExternalBase;
        // The range check works like the one in writeBlock, so offset plus length cannot wrap.
        if (offset > externalCapacity || c.arg2 > externalCapacity - offset)
            return true;
        // arg3 seeds the CRC-32, so a previous result can be passed to continue it.
        DeviceCrc32 crc(c.arg3);
        feed(crc, externalFlash, offset, c.arg2);
        // The fault flips one bit, so the reported value never matches.
        const quint32 value = faults.badCrc32 ? crc.value() ^ 0x00010000u : crc.value();
        lastCrc32 = value;
        // The delay scales with the range: at 40 ms per MiB, 0x400000 bytes (4 MiB) take 160 ms.
        // Multiplying before dividing keeps fractions of a MiB, so 0x80000 bytes give 20 ms.
        const qint64 delay = crc32MsPerMiB * static_cast<qint64>(c.arg2) / (1 << 20);
        tx.reply(c, 0x06, c.arg1, c.arg2, value, 0, QByteArray(256, '\0'), delay);
        return true;
    }
    case 0x07:
        // The reset sends no reply. The transmitter is scheduled to drop off the bus for
        // resetReturnMs.
        startImage(tx);
        tx.scheduleUnplug(resetReturnMs);
        return true;
    case 0x08: {
        const quint16 crc = internalCrc16();
        // The fault flips the lowest bit of the reported CRC-16.
        const quint32 value = faults.badCrc16 ? crc ^ 0x0001u : crc;
        lastCrc16 = value;
        tx.reply(c, 0x08, 0, 0, value, 0, QByteArray(), crc16Ms);
        return true;
    }
    default:
        return false;
    }
}

void VirtualFlash::load(const VirtualStateReader& root) {
    // Without a "flash" key, the current state stays as it is.
    if (!root.contains(QStringLiteral("flash")))
        return;
    const VirtualStateReader o = root.object(QStringLiteral("flash"));
    const qint64 maxMs = VirtualStateReader::MaxDelayMs;
    o.number(QStringLiteral("eraseMs"), 0, maxMs, &eraseMs);
    o.number(QStringLiteral("sectorEraseMs"), 0, maxMs, &sectorEraseMs);
    o.number(QStringLiteral("writeMs"), 0, maxMs, &writeMs);
    o.number(QStringLiteral("crc16Ms"), 0, maxMs, &crc16Ms);
    o.number(QStringLiteral("crc32MsPerMiB"), 0, maxMs, &crc32MsPerMiB);
    o.number(QStringLiteral("resetReturnMs"), 0, maxMs, &resetReturnMs);
    o.number(QStringLiteral("internalCapacity"), 0, MaxCapacity, &internalCapacity);
    o.number(QStringLiteral("externalCapacity"), 0, MaxCapacity, &externalCapacity);
    // internalImageSize is read after internalCapacity, so its bound is the capacity just loaded.
    o.number(QStringLiteral("internalImageSize"), 0, internalCapacity, &internalImageSize);
    o.number(QStringLiteral("resets"), 0, VirtualStateReader::MaxCount, &resets);
    o.number(QStringLiteral("runningCrc16"), 0, 0xFFFF, &runningCrc16);
    // The lower bound of -1 allows the "none yet" value.
    o.number(QStringLiteral("lastCrc16"), -1, 0xFFFF, &lastCrc16);
    o.number(QStringLiteral("lastCrc32"), -1, VirtualStateReader::MaxWord, &lastCrc32);
    // The stored contents may not exceed the loaded capacities.
    o.bytes(QStringLiteral("internalBase64"), int(internalCapacity), &internalFlash);
    o.bytes(QStringLiteral("externalBase64"), int(externalCapacity), &externalFlash);
    const VirtualStateReader f = o.object(QStringLiteral("faults"));
    f.number(QStringLiteral("wrongAckAddresses"), -1, VirtualStateReader::MaxCount, &faults.wrongAckAddresses);
    f.number(QStringLiteral("acksBeforeStop"), -1, VirtualStateReader::MaxCount, &faults.acksBeforeStop);
    f.boolean(QStringLiteral("badCrc16"), &faults.badCrc16);
    f.boolean(QStringLiteral("badCrc32"), &faults.badCrc32);
    f.number(QStringLiteral("blocksBeforeUnplug"), -1, VirtualStateReader::MaxCount, &faults.blocksBeforeUnplug);
    QList<qint64> codes;
    // The mute list is replaced only when numbers returns true. Otherwise the previous list stays.
    if (f.numbers(QStringLiteral("mute"), 256, 0, VirtualStateReader::MaxWord, &codes)) {
        faults.mute.clear();
        for (qint64 code : codes)
            faults.mute.append(quint32(code));
    }
}

// Writes the keys load reads. 64-bit and unsigned values go out as JSON doubles, and flash
// contents go out as Base64.
void VirtualFlash::save(QJsonObject& root) const {
    QJsonObject o;
    o.insert(QStringLiteral("eraseMs"), static_cast<double>(eraseMs));
    o.insert(QStringLiteral("sectorEraseMs"), static_cast<double>(sectorEraseMs));
    o.insert(QStringLiteral("writeMs"), static_cast<double>(writeMs));
    o.insert(QStringLiteral("crc16Ms"), static_cast<double>(crc16Ms));
    o.insert(QStringLiteral("crc32MsPerMiB"), static_cast<double>(crc32MsPerMiB));
    o.insert(QStringLiteral("resetReturnMs"), static_cast<double>(resetReturnMs));
    o.insert(QStringLiteral("internalCapacity"), static_cast<double>(internalCapacity));
    o.insert(QStringLiteral("externalCapacity"), static_cast<double>(externalCapacity));
    o.insert(QStringLiteral("internalImageSize"), static_cast<double>(internalImageSize));
    o.insert(QStringLiteral("internalBase64"), QString::fromLatin1(internalFlash.toBase64()));
    o.insert(QStringLiteral("externalBase64"), QString::fromLatin1(externalFlash.toBase64()));
    o.insert(QStringLiteral("resets"), resets);
    o.insert(QStringLiteral("runningCrc16"), static_cast<int>(runningCrc16));
    o.insert(QStringLiteral("lastCrc16"), static_cast<double>(lastCrc16));
    o.insert(QStringLiteral("lastCrc32"), static_cast<double>(lastCrc32));
    QJsonArray mute;
    for (quint32 c : faults.mute)
        mute.append(static_cast<double>(c));
    o.insert(QStringLiteral("faults"),
             QJsonObject{{QStringLiteral("wrongAckAddresses"), faults.wrongAckAddresses},
                         {QStringLiteral("acksBeforeStop"), faults.acksBeforeStop},
                         {QStringLiteral("badCrc16"), faults.badCrc16},
                         {QStringLiteral("badCrc32"), faults.badCrc32},
                         {QStringLiteral("blocksBeforeUnplug"), faults.blocksBeforeUnplug},
                         {QStringLiteral("mute"), mute}});
    root.insert(QStringLiteral("flash"), o);
}
