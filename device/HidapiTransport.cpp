/*
 * Implements HidTransport on hidapi: the opaque handle is cast back to hid_device, and enumeration
 * results are copied into HidDeviceInfo. Also holds the process-wide choice between this transport
 * and an installed one.
 */
#include "device/HidapiTransport.h"

#include <hidapi/hidapi.h>

#include <atomic>

namespace {
// A null wide string, which hidapi gives for a missing field, becomes an empty QString.
QString fromWide(const wchar_t* s) { return s ? QString::fromWCharArray(s) : QString(); }
std::atomic<HidTransport*> g_transport{nullptr};
} // namespace

// The hidapi instance is built on first call and lives until exit. An installed transport takes
// precedence; the atomic makes a store from another thread visible.
HidTransport* HidTransport::instance() {
    static HidapiTransport hidapi;
    HidTransport* t = g_transport.load();
    return t ? t : &hidapi;
}

void HidTransport::setInstance(HidTransport* transport) { g_transport.store(transport); }

int HidapiTransport::init() { return hid_init(); }

void HidapiTransport::exit() { hid_exit(); }

QList<HidDeviceInfo> HidapiTransport::enumerate(unsigned short vendorId, unsigned short productId) {
    QList<HidDeviceInfo> out;
    // In hidapi a zero vendor or product id matches any. Entries are copied because the list is
    // freed before returning.
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* d = list; d; d = d->next) {
        HidDeviceInfo info;
        info.path = QString::fromLocal8Bit(d->path);
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.interfaceNumber = d->interface_number;
        info.serialNumber = fromWide(d->serial_number);
        info.productString = fromWide(d->product_string);
        out.append(info);
    }
    hid_free_enumeration(list);
    return out;
}

HidHandle HidapiTransport::openPath(const QString& path) {
    return hid_open_path(path.toLocal8Bit().constData());
}

int HidapiTransport::write(HidHandle handle, const unsigned char* data, size_t length) {
    return hid_write(static_cast<hid_device*>(handle), data, length);
}

// A negative timeout blocks in hid_read until a report arrives.
int HidapiTransport::read(HidHandle handle, unsigned char* data, size_t length, int timeoutMs) {
    if (timeoutMs < 0)
        return hid_read(static_cast<hid_device*>(handle), data, length);
    return hid_read_timeout(static_cast<hid_device*>(handle), data, length, timeoutMs);
}

void HidapiTransport::close(HidHandle handle) { hid_close(static_cast<hid_device*>(handle)); }
