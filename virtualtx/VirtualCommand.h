#pragma once

#include <QByteArray>
#include <QtGlobal>

// One output report as the transmitter sees it (280 bytes, no report id).
struct VirtualCommand {
    quint32 seq = 0;
    quint32 cmd = 0;
    quint32 arg1 = 0;
    quint32 arg2 = 0;
    quint32 arg3 = 0;
    quint32 arg4 = 0;
    QByteArray data; // always 256 bytes

    static VirtualCommand parse(const unsigned char* report280);
};

// One input report: echo word, five reply words, 256 data bytes.
struct VirtualReply {
    quint32 echo = 0;
    quint32 cmd = 0;
    quint32 arg1 = 0;
    quint32 arg2 = 0;
    quint32 arg3 = 0;
    quint32 arg4 = 0;
    QByteArray data = QByteArray(256, '\0');
    qint64 availableAtMs = 0; // clock time from which the host can read it
    int latePasses = 0;       // reads that miss it before it is delivered

    QByteArray serialize() const; // 280 bytes
};
