#pragma once

#include "device/HidTransport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class DeviceRemovalMonitor;
class GetDeviceInfoThread;

// Notices a known transmitter being plugged in or pulled out. Arrival: a
// poll of every known model (and on Linux also the udev notification of a
// new HID node). Removal: the platform's removal notification. On arrival
// the link is opened, the model recorded in DataManager and the identity
// query started; on removal the link is closed. The home page and the
// offline window show what its signals report.
class DeviceHotPlug : public QObject {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 500;
    static constexpr int QueryDelayMs = 50;
    static constexpr quint16 VendorId = 0x284E;

    // The eight fields of a known-model record.
    enum Field { Name, Vid, Pid, FirmwareField, ExportFlag, ImportFlag, Hollcat, Type, FieldCount };
    // What the user is told after the attached transmitter has gone.
    enum class RemovalNotice { None, CableDisconnected, UpdateMayFail };
    Q_ENUM(RemovalNotice)

    explicit DeviceHotPlug(QObject* parent = nullptr);
    ~DeviceHotPlug() override;

    // One record per row of the transmitter product-ID list: name, "284E",
    // the product id without "`", then columns 3 to 7.
    static QList<QStringList> knownModelsFrom(const QList<QStringList>& rows);
    // Vendor and product id named by a removal path ("...#VID_284E&PID_8E00&MI_00#...",
    // in any letter case); false for an empty path, a mass-storage device
    // or a path without both ids.
    // What the user is told about a transmitter whose node cannot be opened, with the fix.
    static QString accessAdvice(const QString& name, const QString& nodePath);
    static bool parseRemovalPath(const QString& path, quint16* vid, quint16* pid);

    // Replaces the known models (built from DataManager's list at construction).
    void setKnownModels(const QList<QStringList>& models) { m_knownModels = models; }
    const QList<QStringList>& knownModels() const { return m_knownModels; }
    void setPollInterval(int ms);
    // Offline window: no identity query on arrival.
    void setQueryOnArrival(bool query) { m_queryOnArrival = query; }
    // Also treat the attached model's absence from the enumeration as its
    // removal (for a window that has no removal notification).
    void setPresenceByPoll(bool poll) { m_presenceByPoll = poll; }

    // Starts the poll and the removal notification (Windows: the window
    // that receives the device messages).
    void start(quintptr windowHandle = 0);
    void stop();

    bool deviceAttached() const { return m_attached; }
    // The attached model's record; empty while none is attached.
    QStringList attachedModel() const { return m_attached ? m_model : QStringList(); }
    QString deviceVid() const { return m_vidText; }
    QString devicePid() const { return m_pidText; }
    const QList<HidDeviceInfo>& heldEnumeration() const { return m_heldEnumeration; }
    // An identity query has been started and has not finished yet.
    bool queryRunning() const { return !m_query.isNull(); }
    // The link waits to be closed until the worker using it has finished.
    bool closePending() const { return m_closePending; }
    // A present transmitter's refusal has been reported and it has not left since.
    bool refusalReported() const { return m_refusalReported; }
    DeviceRemovalMonitor* removalMonitor() const { return m_monitor; }

public slots:
    // The poll: looks for the first known model present, unless one is held.
    void handleTimeoutDevice();
    // A removal notification with the removed interface's path.
    void handleRemoval(const QString& path);

signals:
    // A known model was found and its link opened; DataManager holds it.
    void deviceArrived(const QStringList& model);
    // The attached transmitter has gone; the notice says what to tell the user.
    void deviceRemoved(DeviceHotPlug::RemovalNotice notice);
    // A known model is present but its link cannot be opened (reported
    // once until it leaves or opens; the poll keeps trying).
    void openRefused(const QString& reason);
    // The identity query started by an arrival has ended.
    void identityQueryFinished(bool ok);
    // The link of a removed transmitter has been closed.
    void linkClosed();

private:
    void attach(int row, const QList<HidDeviceInfo>& list, quint16 vid, quint16 pid);
    void detach();
    void recordInStore(const QStringList& model, quint16 pid);
    void startQuery();
    void queryFinished();
    void finishPendingClose();
    QString refusalReason(const QStringList& model, const QList<HidDeviceInfo>& list) const;

    QList<QStringList> m_knownModels;
    QTimer m_poll;
    DeviceRemovalMonitor* m_monitor = nullptr;
    bool m_monitorStarted = false;
    bool m_queryOnArrival = true;
    bool m_presenceByPoll = false;

    bool m_attached = false;
    QStringList m_model;
    QString m_vidText = QStringLiteral("284E");
    QString m_pidText = QStringLiteral("8E00");
    quint16 m_vid = VendorId;
    quint16 m_pid = 0x8E00;
    QList<HidDeviceInfo> m_heldEnumeration;
    bool m_refusalReported = false;

    QPointer<GetDeviceInfoThread> m_query;
    bool m_queryOk = false;
    bool m_queryPending = false; // arrival during a transmitter update: ask once it is over
    bool m_closePending = false;
};
