/*
 * Installs a simulated clock and a transport, either the fixture's own virtual transmitter or one
 * from the caller, before the USBManager singleton is first fetched. The destructor closes the
 * device before uninstalling both. The helpers open or reopen the link, probe it with 0x6D
 * commands, silence the transmitter, and filter its command log.
 */
#include "tests/support/VirtualLinkFixture.h"

#include "device/HidTransport.h"
#include "device/USBManager.h"
#include "platform/Deadline.h"

VirtualLinkFixture::VirtualLinkFixture(HidTransport* transport) {
    Clock::setInstance(&clock);
    // USBManager initialises the transport when first asked for: install it before.
    HidTransport::setInstance(transport ? transport : &vt);
    usb = USBManager::getInstance();
}

VirtualLinkFixture::~VirtualLinkFixture() {
    usb->closeDevice();
    HidTransport::setInstance(nullptr);
    Clock::setInstance(nullptr);
}

bool VirtualLinkFixture::openFresh() {
    usb->closeDevice();
    // The transmitter is reset while the link is closed, so the new link opens on a fresh device.
    vt.resetState();
    usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));
    return usb->isOpen;
}

bool VirtualLinkFixture::reopen() {
    usb->closeDevice();
    usb->openDevice();
    return usb->isOpen;
}

bool VirtualLinkFixture::linkAnswers() {
    // Cleared first, so a 0x6D reply from an earlier exchange cannot count as success.
    usb->replyCmd = 0;
    Deadline deadline(2000);
    // Each round writes one 0x6D command and reads one reply, repeating until a matching reply
    // arrives or 2000 ms pass.
    while (usb->replyCmd != 0x6D && !deadline.expired()) {
        usb->setCommand(0x6D);
        usb->writeCommand();
        usb->getCommand();
    }
    return usb->replyCmd == 0x6D;
}

void VirtualLinkFixture::silence() {
    VirtualTransmitter::Faults f;
    // A default Faults value with only silent set replaces any faults set earlier.
    f.silent = true;
    vt.setFaults(f);
}

QVector<VirtualCommand> VirtualLinkFixture::sent(const VirtualTransmitter& tx, quint32 cmd, qint64 arg1) {
    QVector<VirtualCommand> out;
    for (const VirtualCommand& c : tx.commandLog())
        if (c.cmd == cmd && (arg1 < 0 || c.arg1 == quint32(arg1)))
            out.append(c);
    return out;
}
