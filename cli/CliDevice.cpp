/*
 * Opens the transmitter for a command through the USBManager singleton, choosing the first device
 * DeviceScan reports, and closes it again.
 */
#include "cli/CliDevice.h"

#include "cli/CliContext.h"
#include "cli/DeviceScan.h"
#include "device/USBManager.h"

int CliDevice::open(CliContext& ctx) {
    ctx.prepareData();
    const QList<DeviceScan::Found> found = DeviceScan::scan();
    if (found.isEmpty())
        return ctx.fail(DeviceScan::noDeviceMessage(), CliContext::ExitNoDevice);
    const DeviceScan::Found& f = found.first();
    // Only the first device is considered. An inaccessible first device fails even if a later one
    // is accessible.
    if (!f.accessible)
        return ctx.fail(DeviceScan::accessAdvice(f), CliContext::ExitNoDevice);
    USBManager* usb = USBManager::getInstance();
    // Whatever the manager had open is closed before the chosen device is opened.
    usb->closeDevice();
    usb->openDevice(f.vid, f.pid);
    // Success is judged by the manager's isOpen after the call.
    if (!usb->isOpen)
        return ctx.fail(QStringLiteral("the transmitter %1 (%2:%3) was found but could not be opened")
                            .arg(f.name, f.vid, f.pid),
                        CliContext::ExitNoDevice);
    return CliContext::ExitOk;
}

void CliDevice::close() { USBManager::getInstance()->closeDevice(); }
