#pragma once

#include "virtualtx/VirtualModule.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The transmitter's firmware stores: the microcontroller's internal flash and
// the external flash from 0x80000, with erase, 256-byte block writes, the two
// CRC commands and the reset that starts the new image. Answers only in
// update mode (link mode 2). Flash is NOR-like: erased bytes read 0xFF and a
// write can only clear bits, so a sector written without its erase shows up
// in the CRC. Memory grows with what was written, not with the address space.
class VirtualFlash : public VirtualModule {
public:
    static constexpr quint32 ExternalBase = 0x80000;
    // Largest flash a state file may describe: the 16 MiB the transmitter's
    // address space reaches (the external flash ends at 0x1000000).
    static constexpr quint32 MaxCapacity = 16u * 1024u * 1024u;
    static constexpr quint32 SectorSize = 0x10000;
    static constexpr quint32 UpdateLinkMode = 2;

    bool handle(VirtualTransmitter& tx, const VirtualCommand& command) override;
    void load(const VirtualStateReader& root) override;
    void save(QJsonObject& root) const override;
    void reset() override;

    struct Faults {
        int wrongAckAddresses = 0; // the next n block writes are acknowledged with a wrong address (-1 = all)
        int acksBeforeStop = -1;   // block acknowledgements left before they stop (-1 = never stop)
        bool badCrc16 = false;     // 0x08 reports a CRC that does not match
        bool badCrc32 = false;     // 0x06 reports a CRC that does not match
        int blocksBeforeUnplug = -1; // block writes left before the cable is pulled (-1 = never)
        QList<quint32> mute;         // commands this module receives but never answers
    };

    // device processing times (clock milliseconds)
    qint64 eraseMs = 1500;       // internal erase (0x03)
    qint64 sectorEraseMs = 30;   // one external sector (0x04)
    qint64 writeMs = 0;          // one block (0x05)
    qint64 crc16Ms = 5;          // 0x08
    qint64 crc32MsPerMiB = 40;   // 0x06, per MiB covered
    qint64 resetReturnMs = 1500; // absent from the bus after the reset (0x07)

    quint32 internalCapacity = 0x400000; // bytes of internal flash
    quint32 externalCapacity = 0xF80000; // bytes of external flash from 0x80000

    // Contents; bytes beyond the arrays read as 0xFF (erased).
    QByteArray internalFlash;
    quint32 internalImageSize = 0; // size announced by the last erase; the CRC-16 covers it less two bytes
    QByteArray externalFlash;      // offset 0 = address 0x80000
    int resets = 0;
    quint16 runningCrc16 = 0xFFFF; // CRC-16 of the image started by the last reset
    // The last checksums answered (0x08, 0x06; -1 = none yet), so a run can be checked from outside.
    qint64 lastCrc16 = -1;
    qint64 lastCrc32 = -1;

    Faults faults;

    // Marker an internal image may carry to announce the version it runs as
    // ("KORVEX-FW-VERSION:a.b.c"); after the reset the transmitter reports it.
    static QByteArray versionMarker();

    // Contents of a range, erased bytes included.
    QByteArray internalRange(quint32 offset, quint32 length) const;
    QByteArray externalRange(quint32 offset, quint32 length) const;

    // What 0x08 reports: the image announced by the last erase, less its last two bytes.
    quint16 internalCrc16() const;

private:
    bool writeBlock(const VirtualCommand& c);
    void eraseSector(quint32 address);
    void startImage(VirtualTransmitter& tx);
};
