/*
 * Answers the identity and link commands 0x6C, 0x6D, 0x01, 0x6F, 0x71, 0x70 and 0x72 (the last
 * only with arg1 1, arg2 2). Reply blocks of 256 bytes are built from the stored version strings,
 * uid, RF-module and receiver fields. A block configured in rawReplies replaces the generated one
 * for its command. 0x6C and 0x72 change the transmitter's link mode, which VirtualFlash checks
 * before any firmware command. load reads the "transmitter", "rfModule", "receiver", "link" and
 * "rawReplies" objects, and save writes them back.
 */
#include "virtualtx/VirtualIdentity.h"

#include "virtualtx/VirtualStateReader.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QJsonArray>
#include <QStringList>
#include <QtEndian>

namespace {
// "a.b.c" into its parts; false when a part is not a byte.
bool parseDotted(const QString& text, int parts, int* out) {
    // A wrong number of parts fails at once. Strings such as "---" or "1..2" fail here or at
    // toInt.
    const QStringList p = text.split(QLatin1Char('.'));
    if (p.size() != parts)
        return false;
    for (int i = 0; i < parts; ++i) {
        bool ok = false;
        const int v = p.at(i).toInt(&ok);
        // Each part must fit in one byte. A value such as 256 or -1 rejects the whole string.
        if (!ok || v < 0 || v > 255)
            return false;
        out[i] = v;
    }
    return true;
}

// Four bytes given as a list of four numbers 0..255.
void readBytes4(const VirtualStateReader& o, const QString& key, QByteArray* out) {
    // If the key is missing or rejected by the reader, *out keeps its value.
    QList<qint64> list;
    if (!o.numbers(key, 4, 0, 255, &list))
        return;
    // A list shorter than four is reported as an error and also leaves *out unchanged.
    if (list.size() != 4) {
        o.fail(key, QStringLiteral("must be a list of four numbers 0..255"));
        return;
    }
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(list.at(i));
    *out = b;
}

// A radio id: a 32-bit number, or null for "all 0xFF" (-1).
void readRadioId(const VirtualStateReader& o, qint64* out) {
    // contains distinguishes an explicit null from a missing key. Only an explicit null sets -1,
    // and a missing key leaves the value to integer.
    const QString key = QStringLiteral("radioId");
    if (o.value(key).isNull() && o.contains(key))
        *out = -1;
    else
        o.integer(key, 0, VirtualStateReader::MaxWord, out);
}

QJsonArray toArray4(const QByteArray& b) {
    QJsonArray a;
    // The uchar cast keeps bytes above 0x7F positive, giving the 0..255 numbers readBytes4 reads
    // back.
    for (int i = 0; i < 4; ++i)
        a.append(static_cast<int>(static_cast<uchar>(b.at(i))));
    return a;
}

// -1 becomes four 0xFF bytes. Any other value is stored little-endian, so 12345678 (0x00BC614E)
// becomes 4E 61 BC 00.
void putRadioId(QByteArray& block, int offset, qint64 id) {
    if (id < 0) {
        for (int i = 0; i < 4; ++i)
            block[offset + i] = char(0xFF);
    } else {
        qToLittleEndian(static_cast<quint32>(id), reinterpret_cast<uchar*>(block.data()) + offset);
    }
}
} // namespace

void VirtualIdentity::reset() { *this = VirtualIdentity(); }

// Hardware "a.b" puts a at byte 2 and b at byte 0. Firmware "a.b.c" puts a, b and c at bytes 46,
// 43 and 40. For the defaults "1.0" and "1.0.0", bytes 2 and 46 are 1 and bytes 0, 40 and 43 are
// 0.
QByteArray VirtualIdentity::versionBlock() const {
    QByteArray b(256, '\0');
    int hw[2], fw[3];
    if (parseDotted(txHardwareVersion, 2, hw)) {
        b[2] = static_cast<char>(hw[0]);
        b[0] = static_cast<char>(hw[1]);
    } else {
        // An unparsable hardware version such as "---" fills bytes 0 to 3 with 0xFF.
        for (int i = 0; i < 4; ++i)
            b[i] = char(0xFF);
    }
    if (parseDotted(txFirmwareVersion, 3, fw)) {
        b[46] = static_cast<char>(fw[0]);
        b[43] = static_cast<char>(fw[1]);
        b[40] = static_cast<char>(fw[2]);
    } else {
        b[40] = b[43] = b[46] = char(0xFF);
    }
    return b;
}

QByteArray VirtualIdentity::uidBlock() const {
    QByteArray b(256, '\0');
    // At most 96 uid bytes are sent, and the rest of the block stays zero.
    const QByteArray uid = txUid.left(96);
    memcpy(b.data(), uid.constData(), static_cast<size_t>(uid.size()));
    return b;
}

QByteArray VirtualIdentity::rfBlock() const {
    QByteArray b(256, '\0');
    // Layout: product id little-endian at 0, firmware bytes at 4, library at 8, radio id at 12,
    // hardware at 16.
    qToLittleEndian(rfProductId, reinterpret_cast<uchar*>(b.data()));
    b.replace(4, 4, rfFirmware.left(4));
    b.replace(8, 4, rfLibrary.left(4));
    putRadioId(b, 12, rfRadioId);
    b.replace(16, 4, rfHardware.left(4));
    // left(256) caps the returned block at 256 bytes.
    return b.left(256);
}

QByteArray VirtualIdentity::receiverBlock() const {
    QByteArray b(256, '\0');
    // Layout: product id at 0, firmware minor at 4 and major at 5, radio id at 8, hardware minor
    // at 16 and major at 17.
    qToLittleEndian(rxProductId, reinterpret_cast<uchar*>(b.data()));
    int fw[2], hw[2];
    // An unparsable firmware version leaves bytes 4 and 5 zero, unlike the hardware version below.
    if (parseDotted(rxFirmwareVersion, 2, fw)) {
        b[5] = static_cast<char>(fw[0]);
        b[4] = static_cast<char>(fw[1]);
    }
    putRadioId(b, 8, rxRadioId);
    if (parseDotted(rxHardwareVersion, 2, hw)) {
        b[17] = static_cast<char>(hw[0]);
        b[16] = static_cast<char>(hw[1]);
    } else {
        for (int i = 16; i < 20; ++i)
            b[i] = char(0xFF);
    }
    return b;
}

bool VirtualIdentity::handle(VirtualTransmitter& tx, const VirtualCommand& c) {
    // rawReplies.value returns the generated block when no raw reply is configured for the
    // command.
    auto data = [&](quint32 cmd, const QByteArray& generated) { return rawReplies.value(cmd, generated); };
    switch (c.cmd) {
    case 0x6C:
        // arg2 is the requested link mode. With refuseReceiverAccess set, mode 6 is answered with
        // 0xFF and 1, and the mode stays as it was.
        if (c.arg2 == 6 && refuseReceiverAccess) {
            tx.reply(c, 0x6C, 0, 0xFF, 1);
        } else {
            tx.setLinkMode(c.arg2);
            tx.reply(c, 0x6C, 0, c.arg2);
        }
        return true;
    case 0x6D:
        // The reply reports 1 or 0 for whether a receiver is present.
        tx.reply(c, 0x6D, 0, receiverPresent ? 1u : 0u);
        return true;
    case 0x01:
        tx.reply(c, 0x01, 0, 0, 0, 0, data(0x01, versionBlock()));
        return true;
    case 0x6F:
        tx.reply(c, 0x6F, 0, 0, 0, 0, data(0x6F, uidBlock()));
        return true;
    case 0x71:
        tx.reply(c, 0x71, 0, 0, 0, 0, data(0x71, rfBlock()));
        return true;
    case 0x70:
        if (c.arg1 != 0)
            return false; // firmware-information form belongs to the receiver update
        // Receiver data is given only in link mode 6 with a receiver present. Otherwise the reply
        // carries 1 in its first word and no data.
        if (!receiverPresent || tx.linkMode() != 6)
            tx.reply(c, 0x70, 1);
        else
            tx.reply(c, 0x70, 0, 0, 0, 0, data(0x70, receiverBlock()));
        return true;
    case 0x72:
        // Only the form arg1 1, arg2 2 is handled here. It switches to link mode 1 and echoes both
        // arguments.
        if (c.arg1 != 1 || c.arg2 != 2)
            return false;
        tx.setLinkMode(1);
        tx.reply(c, 0x72, 1, 2);
        return true;
    default:
        return false;
    }
}

void VirtualIdentity::load(const VirtualStateReader& root) {
    // Version strings longer than 15 characters are refused by the reader.
    constexpr int VersionLength = 15;
    const VirtualStateReader t = root.object(QStringLiteral("transmitter"));
    t.text(QStringLiteral("hardwareVersion"), VersionLength, &txHardwareVersion);
    t.text(QStringLiteral("firmwareVersion"), VersionLength, &txFirmwareVersion);
    QString uid;
    // uidBase64 takes precedence. The "uid" text is read only when the Base64 form is not. Its
    // UTF-8 encoding can exceed 96 bytes even when the text passes the length check, hence the
    // second check.
    if (!t.bytes(QStringLiteral("uidBase64"), UidSize, &txUid) && t.text(QStringLiteral("uid"), UidSize, &uid)) {
        txUid = uid.toUtf8();
        if (txUid.size() > UidSize)
            t.fail(QStringLiteral("uid"), QStringLiteral("must be at most %1 bytes").arg(UidSize));
    }

    const VirtualStateReader rf = root.object(QStringLiteral("rfModule"));
    rf.number(QStringLiteral("productId"), 0, VirtualStateReader::MaxWord, &rfProductId);
    readBytes4(rf, QStringLiteral("firmwareBytes"), &rfFirmware);
    readBytes4(rf, QStringLiteral("libraryBytes"), &rfLibrary);
    readBytes4(rf, QStringLiteral("hardwareBytes"), &rfHardware);
    readRadioId(rf, &rfRadioId);

    const VirtualStateReader rx = root.object(QStringLiteral("receiver"));
    rx.boolean(QStringLiteral("present"), &receiverPresent);
    rx.number(QStringLiteral("productId"), 0, VirtualStateReader::MaxWord, &rxProductId);
    rx.text(QStringLiteral("firmwareVersion"), VersionLength, &rxFirmwareVersion);
    rx.text(QStringLiteral("hardwareVersion"), VersionLength, &rxHardwareVersion);
    readRadioId(rx, &rxRadioId);

    root.object(QStringLiteral("link")).boolean(QStringLiteral("refuseReceiverAccess"), &refuseReceiverAccess);

    const VirtualStateReader raw = root.object(QStringLiteral("rawReplies"));
    const QStringList codes = raw.keys();
    // Too many keys is reported as an error, and only the first MaxRawReplies keys are loaded.
    if (codes.size() > MaxRawReplies)
        root.fail(QStringLiteral("rawReplies"), QStringLiteral("must hold at most %1 replies").arg(MaxRawReplies));
    for (int i = 0; i < codes.size() && i < MaxRawReplies; ++i) {
        bool okCmd = false;
        // Base 0 accepts decimal or a 0x prefix, so "111" and "0x6F" name the same command.
        const uint cmd = codes.at(i).toUInt(&okCmd, 0);
        QByteArray d;
        if (!okCmd) {
            raw.fail(codes.at(i), QStringLiteral("is not a command code"));
            continue;
        }
        // Data longer than 256 bytes is refused by the reader, and the key is skipped.
        if (!raw.bytes(codes.at(i), 256, &d))
            continue;
        // Short data is zero-padded to the full 256-byte reply. Entries already present are kept
        // unless the same code is loaded again.
        d.append(QByteArray(256 - d.size(), '\0'));
        rawReplies.insert(cmd, d);
    }
}

void VirtualIdentity::save(QJsonObject& root) const {
    QJsonObject t;
    t.insert(QStringLiteral("hardwareVersion"), txHardwareVersion);
    t.insert(QStringLiteral("firmwareVersion"), txFirmwareVersion);
    t.insert(QStringLiteral("uidBase64"), QString::fromLatin1(txUid.toBase64()));
    root.insert(QStringLiteral("transmitter"), t);

    QJsonObject rf;
    rf.insert(QStringLiteral("productId"), static_cast<double>(rfProductId));
    rf.insert(QStringLiteral("firmwareBytes"), toArray4(rfFirmware));
    rf.insert(QStringLiteral("libraryBytes"), toArray4(rfLibrary));
    // A radio id of -1 is saved as null, which readRadioId turns back into -1.
    rf.insert(QStringLiteral("radioId"), rfRadioId < 0 ? QJsonValue() : QJsonValue(static_cast<double>(rfRadioId)));
    rf.insert(QStringLiteral("hardwareBytes"), toArray4(rfHardware));
    root.insert(QStringLiteral("rfModule"), rf);

    QJsonObject rx;
    rx.insert(QStringLiteral("present"), receiverPresent);
    rx.insert(QStringLiteral("productId"), static_cast<double>(rxProductId));
    rx.insert(QStringLiteral("firmwareVersion"), rxFirmwareVersion);
    rx.insert(QStringLiteral("radioId"), rxRadioId < 0 ? QJsonValue() : QJsonValue(static_cast<double>(rxRadioId)));
    rx.insert(QStringLiteral("hardwareVersion"), rxHardwareVersion);
    root.insert(QStringLiteral("receiver"), rx);

    root.insert(QStringLiteral("link"), QJsonObject{{QStringLiteral("refuseReceiverAccess"), refuseReceiverAccess}});
    if (!rawReplies.isEmpty()) {
        QJsonObject raw;
        for (auto it = rawReplies.begin(); it != rawReplies.end(); ++it)
            raw.insert(QStringLiteral("0x%1").arg(it.key(), 2, 16, QLatin1Char('0')),
                       QString::fromLatin1(it.value().toBase64()));
        root.insert(QStringLiteral("rawReplies"), raw);
    }
}
