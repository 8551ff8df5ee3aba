#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Reports the removal of USB devices with the removed interface's path in
// the form "...#VID_284E&PID_8E00&MI_00#...", the form the home page parses.
// Linux: a udev monitor on USB interfaces, which also reports every new HID
// node so that an arrival need not wait for the next poll. Windows:
// device-interface notifications registered on a window, fed through
// handleNativeEvent. Simulations report through reportRemoval.
class DeviceRemovalMonitor : public QObject {
    Q_OBJECT
public:
    explicit DeviceRemovalMonitor(QObject* parent = nullptr);
    ~DeviceRemovalMonitor() override;

    // Starts listening; false (logged) when the system refuses.
    bool start(quintptr windowHandle = 0);

    // Builds the path from the ids: used by the Linux side and by simulations.
    static QString interfacePath(unsigned vendorId, unsigned productId, int interfaceNumber);
    // Linux udev properties of a removed usb_interface: PRODUCT "284e/8e00/100" and
    // a DEVPATH ending in ":1.0"; empty when they do not describe an interface.
    static QString pathFromUdev(const QString& product, const QString& devpath);

    // Emits deviceRemoved(path) in this object's thread; callable from any
    // thread (the virtual transmitter's removal listener runs in the worker
    // that made it leave).
    void reportRemoval(const QString& path);
    // reportRemoval on every monitor that exists (a simulated device that
    // does not know which window watches it).
    static void reportRemovalToAll(const QString& path);

#ifdef _WIN32
    // Feeds a native window message; emits deviceRemoved for DBT_DEVICEREMOVECOMPLETE.
    bool handleNativeEvent(void* message);
#endif

signals:
    void deviceRemoved(const QString& path);
    // A HID device node has appeared (Linux); which one is for the poll to find.
    void deviceAdded();

private:
    void readUdev();
    void* m_udev = nullptr;
    void* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    void* m_notifyUsb = nullptr;
    void* m_notifyDisk = nullptr;
};
