#include "model/ModelLink.h"

#include "device/USBManager.h"
#include "platform/Clock.h"

#include <cstring>

namespace {
int finish(int result) {
    // A closed link refuses at once; pause so that a request loop on it
    // waits out its window instead of spinning.
    if (result < 0)
        Clock::instance()->sleepMs(ModelLink::DeadLinkPauseMs);
    return result;
}
} // namespace

int ModelLink::send(quint32 cmd, quint32 arg1, quint32 arg2, quint32 arg3, quint32 arg4) {
    USBManager* usb = USBManager::getInstance();
    usb->setCommand(cmd, arg1, arg2, arg3, arg4);
    return finish(usb->writeCommand());
}

int ModelLink::sendData(const QByteArray& data, quint32 cmd, quint32 arg1, quint32 arg2, quint32 arg3,
                        quint32 arg4) {
    USBManager* usb = USBManager::getInstance();
    unsigned char block[USBManager::DataSize];
    std::memset(block, 0, sizeof block);
    std::memcpy(block, data.constData(), size_t(qMin(data.size(), USBManager::DataSize)));
    usb->setCommand(cmd, arg1, arg2, arg3, arg4);
    return finish(usb->writeCommandData(block));
}
