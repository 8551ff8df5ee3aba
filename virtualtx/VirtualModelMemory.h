#pragma once

#include "virtualtx/VirtualModule.h"

#include <QByteArray>
#include <QVector>

// The transmitter's model memory: memory layout, system data (region 1), one
// data region per slot (region slot + 2) with its name, the display order
// table and the store command. State file section "modelMemory".
class VirtualModelMemory : public VirtualModule {
public:
    // Largest memory a state file may describe: a model or the system data
    // of 64 KiB is already read in 256 chunks, and 255 such slots stay within
    // the 16 MiB the transmitter's flash can address.
    static constexpr quint32 MaxModelLength = 0x10000;
    static constexpr quint32 MaxSystemDataLength = 0x10000;
    static constexpr int MaxModelCount = 255; // one byte in the layout reply
    static constexpr int NameSize = 20;
    static constexpr int ChunkSize = 256;
    static constexpr quint32 ImportLinkMode = 4;

    struct Slot {
        QByteArray data;
        QByteArray name; // the name field as answered, at most 20 bytes (a state file may put bytes after a zero)
    };
    struct ImportHeader {
        quint32 layoutA = 0;
        quint32 productId = 0;
        quint32 layoutB = 0;
        quint32 modelLength = 0;
    };
    struct Faults {
        int wrongSlotReplies = 0;   // the next n name reads are answered for another slot
        int wrongOffsetReplies = 0; // the next n data commands are answered for another offset
        int lostChunkRegion = -1;   // this region's chunk at lostChunkOffset is never answered
        quint32 lostChunkOffset = 0;
        int blankRegion = -1;       // reads of this region start with 21 bytes 0xFF
        bool storeNeverConfirms = false;
        QVector<quint32> unansweredCommands; // codes this memory swallows without a reply
    };
    enum class HeaderCheck { Accepted, WrongLayout, WrongModelLength };

    bool handle(VirtualTransmitter& tx, const VirtualCommand& command) override;
    void load(const VirtualStateReader& root) override;
    void save(QJsonObject& root) const override;
    void reset() override;

    // Resizes the memory (fresh pattern data, names "MODEL nn", identity order).
    void configure(int modelCount, quint32 modelLength, quint32 systemDataLength);
    // Reply data of the memory-layout query.
    QByteArray layoutBlock() const;
    static QByteArray pattern(int seed, int length);

    quint32 layoutA = 0x00020001;
    quint32 layoutB = 0x00000003;
    quint32 layoutC = 0x20240601;
    quint32 totalLength = 0;      // layout field L
    quint32 systemDataLength = 0;
    int modelCount = 0;           // 0..255 (one byte in the reply)
    quint32 modelLength = 0;
    QByteArray systemData;
    QVector<Slot> modelSlots;
    QByteArray order;             // display order table
    int storeBusyAnswers = 0;     // busy answers before each store confirms
    qint64 chunkAckMs = 0;        // time to answer one data chunk (read or write)
    bool enforceLinkModes = true; // reads need link mode 3, writes link mode 4
    Faults faults;

    // Observations for tests (not in the state file).
    int storeCount = 0;
    int headerCount = 0;
    ImportHeader lastHeader;
    bool headerAccepted = false;  // writes are taken only after an accepted import header, until the store
    int refusedWrites = 0;        // data or name writes refused (no header, or not a chunk the host sends)

    // Whether an import header fits this memory (layout words A and B, model length).
    HeaderCheck checkHeader(const ImportHeader& header) const;

private:
    QByteArray* region(quint32 number);
    bool chunkWriteFits(const QByteArray& region, const VirtualCommand& c) const;
    int m_busyGiven = 0; // busy answers given to the pending store
};
