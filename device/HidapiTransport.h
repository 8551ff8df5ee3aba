/*
 * Declares a HidTransport implementation that overrides setup and teardown, enumeration by vendor
 * and product id, opening by path, writes, timed reads and closing.
 */
#pragma once

#include "device/HidTransport.h"

class HidapiTransport : public HidTransport {
public:
    int init() override;
    void exit() override;
    QList<HidDeviceInfo> enumerate(unsigned short vendorId, unsigned short productId) override;
    HidHandle openPath(const QString& path) override;
    int write(HidHandle handle, const unsigned char* data, size_t length) override;
    int read(HidHandle handle, unsigned char* data, size_t length, int timeoutMs) override;
    void close(HidHandle handle) override;
};
