#pragma once

#include "platform/SimulatedClock.h"
#include "virtualtx/VirtualCommand.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QVector>

class HidTransport;
class USBManager;

// Simulated time and a device behind USBManager: the fixture's virtual
// transmitter, or a transport the test scripts itself. Both are installed
// for the fixture's lifetime; at its end the link is closed and the
// production clock and transport come back.
class VirtualLinkFixture {
public:
    explicit VirtualLinkFixture(HidTransport* transport = nullptr);
    ~VirtualLinkFixture();
    VirtualLinkFixture(const VirtualLinkFixture&) = delete;
    VirtualLinkFixture& operator=(const VirtualLinkFixture&) = delete;

    // A fresh virtual transmitter on a newly opened link (284E:8E00); true when open.
    bool openFresh();
    // Closes the link and opens it again with the same IDs; true when open.
    bool reopen();
    // The link is usable: a 0x6D step completes (replies still queued from
    // before are read and passed over, as every step does).
    bool linkAnswers();
    // The virtual transmitter answers nothing from now on (its other link faults cleared).
    void silence();

    // Commands of the log with this code (and, when given, arg1).
    static QVector<VirtualCommand> sent(const VirtualTransmitter& tx, quint32 cmd, qint64 arg1 = -1);
    QVector<VirtualCommand> sent(quint32 cmd, qint64 arg1 = -1) const { return sent(vt, cmd, arg1); }

    SimulatedClock clock;
    VirtualTransmitter vt;
    USBManager* usb = nullptr;
};
