#pragma once

#include "virtualtx/VirtualModule.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The receiver's side of a firmware update through the transmitter: start
// (0x75), firmware information (0x70 with arg1 = 1), blocks (0x73) whose
// check byte it verifies, finish (0x72 1/1) and status polls (0x74) that
// report installation progress and the outcome. Answers in receiver-access
// mode (link mode 6) only. The transmitter buffers the blocks even when no
// receiver can be reached; the status then says so (state 5).
class VirtualReceiver : public VirtualModule {
public:
    static constexpr quint32 ReceiverLinkMode = 6;
    // Largest receiver image a state file may describe (the transmitter's own flash).
    static constexpr quint32 MaxImageSize = 16u * 1024u * 1024u;

    enum State : quint32 { Idle = 0, Receiving = 1, Installing = 2, Done = 3, Failed = 4, Unreachable = 5 };

    bool handle(VirtualTransmitter& tx, const VirtualCommand& command) override;
    void load(const VirtualStateReader& root) override;
    void save(QJsonObject& root) const override;
    void reset() override;

    struct Faults {
        int acksBeforeStop = -1;     // block acknowledgements left before they stop (-1 = never)
        int blocksBeforeUnplug = -1; // blocks left before the cable is pulled (-1 = never)
        bool statusError = false;    // 0x74 is answered with replyArg1 = 1
        bool stall = false;          // installation never makes progress
        QList<quint32> mute;         // commands this module receives but never answers
    };

    // The firmware the receiver runs, and how it reacts to the next update.
    QByteArray firmware;
    bool forcedUpdateState = false; // waiting in its forced-update state: reachable though not linked
    quint32 outcome = Done;         // Done, Failed (4) or Unreachable (5)
    int progressStep = 25;          // percent gained per step of the installation
    int pollsPerStep = 1;           // status polls per step (a slow receiver takes many)
    qint64 blockAckMs = 0;          // radio round trip of one block
    quint32 maxImageSize = 0x400000;

    // The update in progress (or the last one).
    quint32 state = Idle;
    quint32 progress = 0;
    int pollsInStep = 0;
    quint32 expectedLength = 0;
    QByteArray incoming;
    quint32 valueA = 0;
    quint32 valueB = 0;
    int versionMajor = 0;
    int versionMinor = 0;

    Faults faults;

    static quint8 checkByte(const char* data, int length);

private:
    bool reachable(VirtualTransmitter& tx) const;
    void block(VirtualTransmitter& tx, const VirtualCommand& c);
    void status(VirtualTransmitter& tx, const VirtualCommand& c);
};
