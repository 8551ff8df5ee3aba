/*
 * Drives model-transfer exchanges through the USBManager singleton, whose replyCmd and replyArg
 * fields are the state shared by every loop. Each loop repeats a send and reads the reply until
 * the expected reply stands or the caller's Deadline expires. Before resending, most loops clear
 * replyCmd so that a stale reply is not taken as the answer.
 */
#include "model/ModelLink.h"

#include "device/USBManager.h"
#include "platform/Clock.h"
#include "platform/Deadline.h"

#include <cstring>

int ModelLink::send(quint32 cmd, quint32 arg1, quint32 arg2, quint32 arg3, quint32 arg4) {
    USBManager* usb = USBManager::getInstance();
    usb->setCommand(cmd, arg1, arg2, arg3, arg4);
    return usb->writeCommand();
}

int ModelLink::sendData(const QByteArray& data, quint32 cmd, quint32 arg1, quint32 arg2, quint32 arg3,
                        quint32 arg4) {
    USBManager* usb = USBManager::getInstance();
    unsigned char block[USBManager::DataSize];
    std::memset(block, 0, sizeof block);
    // At most DataSize bytes are copied, and the rest of the block stays zero.
    std::memcpy(block, data.constData(), size_t(qMin(data.size(), USBManager::DataSize)));
    usb->setCommand(cmd, arg1, arg2, arg3, arg4);
    return usb->writeCommandData(block);
}

void ModelLink::holdMode(quint32 mode, const Deadline& window) {
    USBManager* usb = USBManager::getInstance();
    // replyCmd is not cleared here, so a 0x6C reply already standing ends the sends at once; the
    // rest of the window is then slept away.
    while (!window.expired()) {
        if (usb->replyCmd == 0x6C) {
            Clock::instance()->sleepMs(window.remaining());
            break;
        }
        send(0x6C, 0, mode);
        usb->getCommand();
    }
}

bool ModelLink::enterMode(quint32 mode, const Deadline& window) {
    USBManager* usb = USBManager::getInstance();
    while (!window.expired()) {
        // The mode must match as well, so a 0x6C reply for another mode keeps the loop sending.
        if (usb->replyCmd == 0x6C && usb->replyArg2 == mode)
            return true;
        usb->replyCmd = 0;
        send(0x6C, 0, mode);
        usb->getCommand();
    }
    return false;
}

ModelLink::StateReply ModelLink::askState(const Deadline& window) {
    USBManager* usb = USBManager::getInstance();
    while (!window.expired()) {
        // Bit 0 of arg2 set means the receiver is on.
        if (usb->replyCmd == 0x6D)
            return (usb->replyArg2 & 1u) ? StateReply::ReceiverOn : StateReply::Answered;
        usb->replyCmd = 0;
        send(0x6D);
        usb->getCommand();
    }
    return StateReply::None;
}

void ModelLink::request(quint32 cmd, const Deadline& window) {
    USBManager* usb = USBManager::getInstance();
    while (!window.expired()) {
        if (usb->replyCmd == cmd)
            break;
        usb->replyCmd = 0;
        send(cmd);
        // getCommandData() also fills the reply data block that callers read after the loop.
        usb->getCommandData();
    }
}

bool ModelLink::writeOrder(const QByteArray& table, const Deadline& window) {
    USBManager* usb = USBManager::getInstance();
    const quint32 rows = quint32(table.size());
    usb->replyCmd = 0;
    while (!window.expired()) {
        if (usb->replyCmd == 0x76 && usb->replyArg2 == rows)
            return true;
        usb->replyCmd = 0;
        sendData(table, 0x76, 1, rows, 0, rows);
        usb->getCommand();
    }
    // Checked again after expiry, because the reply read on the last pass has not yet been tested.
    return usb->replyCmd == 0x76 && usb->replyArg2 == rows;
}
