#include "cli/CliDevice.h"

#include "cli/CliContext.h"
#include "cli/DeviceScan.h"
#include "device/USBManager.h"

int CliDevice::open(CliContext& ctx) {
    ctx.prepareData();
    const QList<DeviceScan::Found> found = DeviceScan::scan();
    if (found.isEmpty()) {
        ctx.err() << "korvex-cli: no transmitter found (is it plugged in and switched on?)\n";
        ctx.err().flush();
        return CliContext::ExitNoDevice;
    }
    const DeviceScan::Found& f = found.first();
    if (!f.accessible) {
        ctx.err() << "korvex-cli: " << DeviceScan::accessAdvice(f) << "\n";
        ctx.err().flush();
        return CliContext::ExitNoDevice;
    }
    USBManager* usb = USBManager::getInstance();
    usb->closeDevice();
    usb->openDevice(f.vid, f.pid);
    if (!usb->isOpen) {
        ctx.err() << "korvex-cli: the transmitter " << f.name << " (" << f.vid << ":" << f.pid
                  << ") was found but could not be opened\n";
        ctx.err().flush();
        return CliContext::ExitNoDevice;
    }
    return CliContext::ExitOk;
}

void CliDevice::close() { USBManager::getInstance()->closeDevice(); }
