#pragma once

#include "virtualtx/VirtualModule.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Who the transmitter is: versions, unique id, RF module, the bound receiver's
// identity, the PC-link mode command and the link status.
class VirtualIdentity : public VirtualModule {
public:
    static constexpr int UidSize = 96;
    static constexpr int MaxRawReplies = 256;

    bool handle(VirtualTransmitter& tx, const VirtualCommand& command) override;
    void load(const VirtualStateReader& root) override;
    void save(QJsonObject& root) const override;
    void reset() override;

    // transmitter
    QString txHardwareVersion = QStringLiteral("1.0");   // "a.b" or "---"
    QString txFirmwareVersion = QStringLiteral("1.0.0"); // "a.b.c" or "---"
    QByteArray txUid = QByteArrayLiteral("KX8-0000-0001"); // raw 8-bit text, at most 96 bytes
    // RF module
    quint32 rfProductId = 0x00010203;
    QByteArray rfFirmware = QByteArray("\x01\x00\x02\x00", 4); // bytes 4..7 of the reply
    QByteArray rfLibrary = QByteArray("\x01\x00\x00\x00", 4);  // bytes 8..11
    qint64 rfRadioId = 12345678;                                // -1 = all 0xFF
    QByteArray rfHardware = QByteArray("\x01\x00\x00\x00", 4); // bytes 16..19
    // receiver
    bool receiverPresent = true;
    quint32 rxProductId = 26;
    QString rxFirmwareVersion = QStringLiteral("1.0"); // "a.b"
    qint64 rxRadioId = 87654321;                       // -1 = all 0xFF
    QString rxHardwareVersion = QStringLiteral("1.0"); // "a.b" or "---"
    // link
    bool refuseReceiverAccess = false;
    // Raw 256-byte reply data that replaces the generated one, by command code.
    QHash<quint32, QByteArray> rawReplies;

    QByteArray versionBlock() const;  // reply data of 0x01
    QByteArray uidBlock() const;      // 0x6F
    QByteArray rfBlock() const;       // 0x71
    QByteArray receiverBlock() const; // 0x70
};
