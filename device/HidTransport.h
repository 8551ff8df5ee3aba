#pragma once

#include <QList>
#include <QString>

#include <cstddef>

struct HidDeviceInfo {
    QString path;
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    int interfaceNumber = -1;
    QString serialNumber;
    QString productString;
};

// Opaque handle of an open HID device; each transport knows what it points to.
using HidHandle = void*;

// The thin seam below USBManager: the hidapi calls it uses, nothing more.
// HidapiTransport talks to real devices; the virtual transmitter takes its
// place in tests and in the command-line tool's simulation mode.
class HidTransport {
public:
    virtual ~HidTransport() = default;
    virtual int init() = 0;
    virtual void exit() = 0;
    virtual QList<HidDeviceInfo> enumerate(unsigned short vendorId, unsigned short productId) = 0;
    virtual HidHandle openPath(const QString& path) = 0; // nullptr on failure
    virtual int write(HidHandle handle, const unsigned char* data, size_t length) = 0;
    // timeoutMs < 0 waits for a report; returns bytes read, 0 on time-out, -1 on error.
    virtual int read(HidHandle handle, unsigned char* data, size_t length, int timeoutMs) = 0;
    virtual void close(HidHandle handle) = 0;

    // The process-wide transport (hidapi unless another was installed).
    static HidTransport* instance();
    // Installs a transport; the caller keeps ownership. nullptr restores hidapi.
    static void setInstance(HidTransport* transport);
};
