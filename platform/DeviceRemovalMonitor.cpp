/*
 * Turns operating-system device events into Qt signals: the removal of a USB interface becomes
 * deviceRemoved with a Windows-style interface path, and on Linux a new hidraw node becomes
 * deviceAdded. Every monitor joins a mutex-guarded global set when constructed and leaves it when
 * destroyed, which lets reportRemovalToAll reach all live monitors. Nothing is heard until start()
 * is called. After that, on Linux a socket notifier drives readUdev from the event loop. On
 * Windows the window owner must pass its messages to handleNativeEvent.
 */
#include "platform/DeviceRemovalMonitor.h"

#include <QDebug>
#include <QMutex>
#include <QSet>
#include <QSocketNotifier>
#include <QStringList>

#ifdef _WIN32
#include <windows.h>
#include <dbt.h>
#else
#include <libudev.h>
#endif

namespace {
QMutex g_monitorsMutex;
// Every live monitor, so that reportRemovalToAll can reach them without knowing which window
// watches a device; guarded by g_monitorsMutex.
QSet<DeviceRemovalMonitor*> g_monitors;
} // namespace

DeviceRemovalMonitor::DeviceRemovalMonitor(QObject* parent) : QObject(parent) {
    QMutexLocker lock(&g_monitorsMutex);
    g_monitors.insert(this);
}

DeviceRemovalMonitor::~DeviceRemovalMonitor() {
    {
        // The monitor leaves the set first, under the lock, so reportRemovalToAll cannot queue
        // onto a monitor whose handles are being released.
        QMutexLocker lock(&g_monitorsMutex);
        g_monitors.remove(this);
    }
#ifdef _WIN32
    if (m_notifyUsb)
        UnregisterDeviceNotification(static_cast<HDEVNOTIFY>(m_notifyUsb));
    if (m_notifyDisk)
        UnregisterDeviceNotification(static_cast<HDEVNOTIFY>(m_notifyDisk));
#else
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(static_cast<udev_monitor*>(m_monitor));
    if (m_udev)
        udev_unref(static_cast<udev*>(m_udev));
#endif
}

QString DeviceRemovalMonitor::interfacePath(unsigned vendorId, unsigned productId, int interfaceNumber) {
    // The hex ids are padded to four digits and the interface number to two decimal digits, then
    // the whole string is upper-cased: vendor 0x284e, product 0x8e00 and interface 0 give
    // "...USB#VID_284E&PID_8E00&MI_00#...".
    return QStringLiteral("\\\\?\\USB#VID_%1&PID_%2&MI_%3#6&0&0000#{a5dcbf10-6530-11d2-901f-00c04fb951ed}")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'))
        .arg(interfaceNumber, 2, 10, QLatin1Char('0'))
        .toUpper();
}

QString DeviceRemovalMonitor::pathFromUdev(const QString& product, const QString& devpath) {
    // PRODUCT holds vendor/product/release in hex, as in "284e/8e00/100". Only the first two
    // fields are used, and ids above 0xFFFF are rejected because they would not fit the four-digit
    // form.
    const QStringList ids = product.split(QLatin1Char('/'));
    if (ids.size() < 2)
        return QString();
    bool okV = false, okP = false;
    const unsigned vid = ids.at(0).toUInt(&okV, 16);
    const unsigned pid = ids.at(1).toUInt(&okP, 16);
    if (!okV || !okP || vid > 0xFFFF || pid > 0xFFFF)
        return QString();
    // ".../1-2:1.0": configuration 1, interface 0.
    const int dot = devpath.lastIndexOf(QLatin1Char('.'));
    const int colon = devpath.lastIndexOf(QLatin1Char(':'));
    // The interface number is the text after the last '.', and that '.' must follow the last ':'.
    // For ".../1-2:1.0" the text is "0", which is read as hex and gives MI_00.
    if (dot < 0 || colon < 0 || dot < colon)
        return QString();
    bool okI = false;
    const int iface = devpath.mid(dot + 1).toInt(&okI, 16);
    if (!okI)
        return QString();
    return interfacePath(vid, pid, iface);
}

bool DeviceRemovalMonitor::start(quintptr windowHandle) {
#ifdef _WIN32
    static const GUID usbDevice = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
    static const GUID disk = {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
    DEV_BROADCAST_DEVICEINTERFACE_W filter;
    ZeroMemory(&filter, sizeof filter);
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = usbDevice;
    // Both registrations go to the same window with one filter whose class GUID is swapped in
    // between. The result reports only the USB registration; a refused disk registration is just
    // logged.
    m_notifyUsb = RegisterDeviceNotificationW(reinterpret_cast<HWND>(windowHandle), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!m_notifyUsb)
        qDebug() << "RegisterDeviceNotification failed for USB devices";
    filter.dbcc_classguid = disk;
    m_notifyDisk = RegisterDeviceNotificationW(reinterpret_cast<HWND>(windowHandle), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!m_notifyDisk)
        qDebug() << "RegisterDeviceNotification failed for disks";
    return m_notifyUsb != nullptr;
#else
    Q_UNUSED(windowHandle);
    udev* u = udev_new();
    if (!u) {
        qDebug() << "udev unavailable: device removal will not be noticed";
        return false;
    }
    // The "udev" source delivers events after udev has processed them, and the filters keep only
    // USB interfaces and hidraw nodes. Any failed step releases what was already made and leaves
    // the members null, so the destructor has nothing to free.
    udev_monitor* mon = udev_monitor_new_from_netlink(u, "udev");
    if (!mon || udev_monitor_filter_add_match_subsystem_devtype(mon, "usb", "usb_interface") < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(mon, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(mon) < 0) {
        qDebug() << "udev monitor refused: device removal will not be noticed";
        if (mon)
            udev_monitor_unref(mon);
        udev_unref(u);
        return false;
    }
    m_udev = u;
    m_monitor = mon;
    // The notifier fires in this object's thread whenever the monitor's descriptor is readable;
    // readUdev takes one device per activation.
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(mon), QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeviceRemovalMonitor::readUdev);
    return true;
#endif
}

void DeviceRemovalMonitor::readUdev() {
#ifndef _WIN32
    udev_device* dev = udev_monitor_receive_device(static_cast<udev_monitor*>(m_monitor));
    if (!dev)
        return;
    const QString action = QString::fromLatin1(udev_device_get_action(dev));
    const char* subsystem = udev_device_get_subsystem(dev);
    // A hidraw event only announces an arrival. Every other event that passes the filter is a USB
    // interface, and it counts only when removed.
    const bool hidraw = subsystem && qstrcmp(subsystem, "hidraw") == 0;
    if (hidraw) {
        // Sent once udev has applied its rules, so the node's access rights are final.
        if (action == QLatin1String("add"))
            emit deviceAdded();
    } else if (action == QLatin1String("remove")) {
        const char* product = udev_device_get_property_value(dev, "PRODUCT");
        const char* devpath = udev_device_get_devpath(dev);
        // A missing PRODUCT or DEVPATH becomes an empty string, which pathFromUdev rejects, so no
        // signal is sent.
        const QString path = pathFromUdev(QString::fromLatin1(product ? product : ""),
                                          QString::fromLatin1(devpath ? devpath : ""));
        if (!path.isEmpty())
            emit deviceRemoved(path);
    }
    udev_device_unref(dev);
#endif
}

void DeviceRemovalMonitor::reportRemoval(const QString& path) {
    // Because the emission is queued on this object, it runs in the monitor's own thread whichever
    // thread calls.
    QMetaObject::invokeMethod(this, [this, path] { emit deviceRemoved(path); }, Qt::QueuedConnection);
}

void DeviceRemovalMonitor::reportRemovalToAll(const QString& path) {
    QMutexLocker lock(&g_monitorsMutex);
    // The lock is held while queuing, so no monitor can leave the set and be destroyed in the
    // middle of the loop.
    for (DeviceRemovalMonitor* m : qAsConst(g_monitors))
        m->reportRemoval(path);
}

#ifdef _WIN32
bool DeviceRemovalMonitor::handleNativeEvent(void* message) {
    MSG* msg = static_cast<MSG*>(message);
    // Only completed removals count. The header's device type is checked before the message is
    // read as a device-interface broadcast, and true tells the caller the message was handled.
    if (msg->message != WM_DEVICECHANGE || msg->wParam != DBT_DEVICEREMOVECOMPLETE || !msg->lParam)
        return false;
    auto* hdr = reinterpret_cast<DEV_BROADCAST_HDR*>(msg->lParam);
    if (hdr->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
        return false;
    auto* di = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(msg->lParam);
    emit deviceRemoved(QString::fromWCharArray(di->dbcc_name));
    return true;
}
#endif
