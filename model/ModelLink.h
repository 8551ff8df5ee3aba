#pragma once

#include "device/USBManager.h"

#include <QByteArray>
#include <QtGlobal>

class Deadline;

// The model-transfer exchanges over USBManager: the sends, and the request
// loops the workers share. A loop runs within the caller's window; the caller
// judges the window afterwards and reports its own failure.
class ModelLink {
public:
    static constexpr qint64 DeadLinkPauseMs = USBManager::DeadLinkPauseMs;

    // Fills the command block and sends it with a zero data block.
    static int send(quint32 cmd, quint32 arg1 = 0, quint32 arg2 = 0, quint32 arg3 = 0, quint32 arg4 = 0);
    // The same with data (at most 256 bytes, zero-filled to 256).
    static int sendData(const QByteArray& data, quint32 cmd, quint32 arg1 = 0, quint32 arg2 = 0,
                        quint32 arg3 = 0, quint32 arg4 = 0);

    // Asks for link mode `mode` (0x6C); the reply is not examined and the
    // step always lasts its whole window.
    static void holdMode(quint32 mode, const Deadline& window);
    // Asks for link mode `mode` until the reply echoes it; true when it did.
    static bool enterMode(quint32 mode, const Deadline& window);

    enum class StateReply { ReceiverOn, Answered, None };
    // Asks for the transmitter state (0x6D) until it answers; a powered
    // receiver ends the step at once.
    static StateReply askState(const Deadline& window);

    // Sends `cmd` without arguments until its reply stands, reading the
    // reply's data block.
    static void request(quint32 cmd, const Deadline& window);
    // Writes the display order table (0x76, arg1 = 1) until the transmitter
    // confirms its length; true when it did.
    static bool writeOrder(const QByteArray& table, const Deadline& window);
};
