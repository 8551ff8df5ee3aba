#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One row of the transmitter's model directory.
struct ModelListEntry {
    static constexpr qint32 FreeSlot = 0x7F;

    QString name;         // for display: nameBytes decoded as local 8-bit text
    qint32 slot = 0;      // model slot from 0; FreeSlot on a free position
    qint32 used = 0;      // 1 = the position holds a model
    // The transmitter's own name bytes (at most 20). Files receive these, not
    // a re-encoding of `name`, so names survive any locale unchanged.
    QByteArray nameBytes;
};
