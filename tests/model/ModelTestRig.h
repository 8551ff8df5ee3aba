#pragma once

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/ModelFile.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/support/WorkerReport.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualModelMemory.h"

// The virtual link with its transmitter open (receiver off) and a fresh store.
class ModelTestRig : public VirtualLinkFixture {
public:
    ModelTestRig() {
        DataManager::instance()->reset();
        attach(vt);
    }

    // Puts a transmitter on the link (receiver off) and opens it.
    static void attach(VirtualTransmitter& tx) {
        tx.identity()->receiverPresent = false;
        HidTransport::setInstance(&tx);
        USBManager* usb = USBManager::getInstance();
        usb->closeDevice();
        usb->openDevice(QStringLiteral("284E"), QString::number(tx.productId(), 16).toUpper());
        usb->replyCmd = 0;
        DataManager::instance()->currentDeviceProductId = tx.productId();
    }
    static VirtualModelMemory* memory(VirtualTransmitter& tx) { return tx.module<VirtualModelMemory>(); }
    VirtualModelMemory* memory() { return memory(vt); }
};
