#pragma once

#include <QByteArray>
#include <QtGlobal>

// The send half of the model-transfer exchanges over USBManager.
class ModelLink {
public:
    static constexpr qint64 DeadLinkPauseMs = 10;

    // Fills the command block and sends it with a zero data block.
    static int send(quint32 cmd, quint32 arg1 = 0, quint32 arg2 = 0, quint32 arg3 = 0, quint32 arg4 = 0);
    // The same with data (at most 256 bytes, zero-filled to 256).
    static int sendData(const QByteArray& data, quint32 cmd, quint32 arg1 = 0, quint32 arg2 = 0,
                        quint32 arg3 = 0, quint32 arg4 = 0);
};
