#include "virtualtx/VirtualIdentity.h"

#include "virtualtx/VirtualTransmitter.h"

#include <QJsonArray>
#include <QStringList>
#include <QtEndian>

namespace {
// "a.b.c" into its parts; false when a part is not a byte.
bool parseDotted(const QString& text, int parts, int* out) {
    const QStringList p = text.split(QLatin1Char('.'));
    if (p.size() != parts)
        return false;
    for (int i = 0; i < parts; ++i) {
        bool ok = false;
        const int v = p.at(i).toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return false;
        out[i] = v;
    }
    return true;
}

QByteArray bytes4(const QJsonValue& v, const QByteArray& fallback, bool* ok) {
    if (v.isUndefined())
        return fallback;
    const QJsonArray a = v.toArray();
    if (a.size() != 4) {
        *ok = false;
        return fallback;
    }
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        const int b = a.at(i).toInt(-1);
        if (b < 0 || b > 255) {
            *ok = false;
            return fallback;
        }
        out[i] = static_cast<char>(b);
    }
    return out;
}

// A whole number 0..0xFFFFFFFF, or false.
bool word(const QJsonValue& v, qint64* out) {
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!(d >= 0 && d <= 4294967295.0) || d != static_cast<double>(static_cast<qint64>(d)))
        return false;
    *out = static_cast<qint64>(d);
    return true;
}

// Reads an optional 32-bit member; null means "all 0xFF" where allowed.
bool optionalWord(const QJsonObject& o, const QString& name, qint64* out, bool nullAllowed, bool* ok) {
    if (!o.contains(name))
        return true;
    const QJsonValue v = o.value(name);
    if (nullAllowed && v.isNull()) {
        *out = -1;
        return true;
    }
    if (!word(v, out))
        *ok = false;
    return *ok;
}

QJsonArray toArray4(const QByteArray& b) {
    QJsonArray a;
    for (int i = 0; i < 4; ++i)
        a.append(static_cast<int>(static_cast<uchar>(b.at(i))));
    return a;
}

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

QByteArray VirtualIdentity::versionBlock() const {
    QByteArray b(256, '\0');
    int hw[2], fw[3];
    if (parseDotted(txHardwareVersion, 2, hw)) {
        b[2] = static_cast<char>(hw[0]);
        b[0] = static_cast<char>(hw[1]);
    } else {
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
    const QByteArray uid = txUid.left(96);
    memcpy(b.data(), uid.constData(), static_cast<size_t>(uid.size()));
    return b;
}

QByteArray VirtualIdentity::rfBlock() const {
    QByteArray b(256, '\0');
    qToLittleEndian(rfProductId, reinterpret_cast<uchar*>(b.data()));
    b.replace(4, 4, rfFirmware.left(4));
    b.replace(8, 4, rfLibrary.left(4));
    putRadioId(b, 12, rfRadioId);
    b.replace(16, 4, rfHardware.left(4));
    return b.left(256);
}

QByteArray VirtualIdentity::receiverBlock() const {
    QByteArray b(256, '\0');
    qToLittleEndian(rxProductId, reinterpret_cast<uchar*>(b.data()));
    int fw[2], hw[2];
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
    auto data = [&](quint32 cmd, const QByteArray& generated) { return rawReplies.value(cmd, generated); };
    switch (c.cmd) {
    case 0x6C:
        if (c.arg2 == 6 && refuseReceiverAccess) {
            tx.reply(c, 0x6C, 0, 0xFF, 1);
        } else {
            tx.setLinkMode(c.arg2);
            tx.reply(c, 0x6C, 0, c.arg2);
        }
        return true;
    case 0x6D:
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
        if (!receiverPresent || tx.linkMode() != 6)
            tx.reply(c, 0x70, 1);
        else
            tx.reply(c, 0x70, 0, 0, 0, 0, data(0x70, receiverBlock()));
        return true;
    case 0x72:
        if (c.arg1 != 1 || c.arg2 != 2)
            return false;
        tx.setLinkMode(1);
        tx.reply(c, 0x72, 1, 2);
        return true;
    default:
        return false;
    }
}

bool VirtualIdentity::load(const QJsonObject& root, QString* error) {
    bool ok = true;
    const QJsonObject t = root.value(QStringLiteral("transmitter")).toObject();
    txHardwareVersion = t.value(QStringLiteral("hardwareVersion")).toString(txHardwareVersion);
    txFirmwareVersion = t.value(QStringLiteral("firmwareVersion")).toString(txFirmwareVersion);
    if (t.contains(QStringLiteral("uidBase64")))
        txUid = QByteArray::fromBase64(t.value(QStringLiteral("uidBase64")).toString().toLatin1()).left(96);
    else if (t.contains(QStringLiteral("uid")))
        txUid = t.value(QStringLiteral("uid")).toString().toUtf8().left(96);

    const QJsonObject rf = root.value(QStringLiteral("rfModule")).toObject();
    qint64 w = rfProductId;
    optionalWord(rf, QStringLiteral("productId"), &w, false, &ok);
    rfProductId = static_cast<quint32>(w);
    rfFirmware = bytes4(rf.value(QStringLiteral("firmwareBytes")), rfFirmware, &ok);
    rfLibrary = bytes4(rf.value(QStringLiteral("libraryBytes")), rfLibrary, &ok);
    rfHardware = bytes4(rf.value(QStringLiteral("hardwareBytes")), rfHardware, &ok);
    optionalWord(rf, QStringLiteral("radioId"), &rfRadioId, true, &ok);

    const QJsonObject rx = root.value(QStringLiteral("receiver")).toObject();
    receiverPresent = rx.value(QStringLiteral("present")).toBool(receiverPresent);
    w = rxProductId;
    optionalWord(rx, QStringLiteral("productId"), &w, false, &ok);
    rxProductId = static_cast<quint32>(w);
    rxFirmwareVersion = rx.value(QStringLiteral("firmwareVersion")).toString(rxFirmwareVersion);
    rxHardwareVersion = rx.value(QStringLiteral("hardwareVersion")).toString(rxHardwareVersion);
    optionalWord(rx, QStringLiteral("radioId"), &rxRadioId, true, &ok);

    const QJsonObject link = root.value(QStringLiteral("link")).toObject();
    refuseReceiverAccess = link.value(QStringLiteral("refuseReceiverAccess")).toBool(false);

    const QJsonObject raw = root.value(QStringLiteral("rawReplies")).toObject();
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        bool okCmd = false;
        const uint cmd = it.key().toUInt(&okCmd, 0);
        if (!okCmd) {
            ok = false;
            continue;
        }
        QByteArray d = QByteArray::fromBase64(it.value().toString().toLatin1()).left(256);
        d.append(QByteArray(256 - d.size(), '\0'));
        rawReplies.insert(cmd, d);
    }
    if (!ok && error)
        *error = QStringLiteral("state file: a byte list needs four values 0..255, an id a whole number "
                                "0..4294967295 (radio ids may be null), a rawReplies key a command code");
    return ok;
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
