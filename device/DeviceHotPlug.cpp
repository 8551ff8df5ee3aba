#include "device/DeviceHotPlug.h"

#include "data/DataManager.h"
#include "data/ProductIdLists.h"
#include "device/GetDeviceInfoThread.h"
#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "platform/DeviceRemovalMonitor.h"
#include "platform/Platform.h"

#include <QDebug>

namespace {
QString hex4(quint16 v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

// "VID_284E" / "PID_8e00", or a piece whose last four characters are the id.
bool idFromPiece(const QString& piece, const QString& prefix, quint16* id) {
    const int at = piece.indexOf(prefix, 0, Qt::CaseInsensitive);
    const QString digits = at >= 0 ? piece.mid(at + prefix.size(), 4) : piece.right(4);
    return ProductIdLists::usbId(digits, id);
}
} // namespace

DeviceHotPlug::DeviceHotPlug(QObject* parent) : QObject(parent), m_monitor(new DeviceRemovalMonitor(this)) {
    qRegisterMetaType<DeviceHotPlug::RemovalNotice>();
    m_knownModels = knownModelsFrom(DataManager::instance()->transmitterIdList);
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &DeviceHotPlug::handleTimeoutDevice);
    connect(m_monitor, &DeviceRemovalMonitor::deviceRemoved, this, &DeviceHotPlug::handleRemoval);
    // A new HID node: look at once instead of at the next tick.
    connect(m_monitor, &DeviceRemovalMonitor::deviceAdded, this, &DeviceHotPlug::handleTimeoutDevice);
    connect(LinkBusyState::instance(), &LinkBusyState::busyChanged, this, [this](bool busy) {
        if (!busy)
            finishPendingClose();
    });
}

DeviceHotPlug::~DeviceHotPlug() {
    // A query still running finishes on its own; it must not be left without an owner.
    if (m_query) {
        GetDeviceInfoThread* q = m_query;
        disconnect(q, nullptr, this, nullptr);
        if (q->isRunning())
            connect(q, &QThread::finished, q, &QObject::deleteLater);
        else
            delete q;
    }
}

QList<QStringList> DeviceHotPlug::knownModelsFrom(const QList<QStringList>& rows) {
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList r;
        r.reserve(FieldCount);
        r << row.value(0) << QStringLiteral("284E") << ProductIdLists::transmitterPidText(row);
        for (int c = 2; c < 7; ++c)
            r << row.value(c);
        out.append(r);
    }
    return out;
}

bool DeviceHotPlug::parseRemovalPath(const QString& path, quint16* vid, quint16* pid) {
    if (path.isEmpty() || path.contains(QLatin1String("USBSTOR"), Qt::CaseInsensitive))
        return false;
    const QStringList parts = path.split(QLatin1Char('#'));
    if (parts.size() < 2)
        return false;
    const QStringList pieces = parts.at(1).split(QLatin1Char('&'));
    if (pieces.size() < 2)
        return false;
    return idFromPiece(pieces.at(0), QStringLiteral("VID_"), vid) &&
           idFromPiece(pieces.at(1), QStringLiteral("PID_"), pid);
}

void DeviceHotPlug::setPollInterval(int ms) {
    m_poll.setInterval(ms);
}

void DeviceHotPlug::start(quintptr windowHandle) {
    if (!m_monitorStarted)
        m_monitorStarted = m_monitor->start(windowHandle);
    m_poll.start();
}

void DeviceHotPlug::stop() { m_poll.stop(); }

void DeviceHotPlug::handleTimeoutDevice() {
    HidTransport* hid = HidTransport::instance();
    if (m_attached) {
        if (m_presenceByPoll && hid->enumerate(m_vid, m_pid).isEmpty()) {
            detach();
            return;
        }
        if (m_queryPending && !DataManager::instance()->transmitterUpdateRunning &&
            !LinkBusyState::instance()->isBusy())
            startQuery();
        return;
    }
    // The worker of the last device still ends on the link: nothing new until then.
    if (m_closePending || LinkBusyState::instance()->isBusy())
        return;
    for (int i = 0; i < m_knownModels.size(); ++i) {
        const QStringList& model = m_knownModels.at(i);
        quint16 vid = 0, pid = 0;
        if (!ProductIdLists::usbId(model.value(Vid), &vid) || !ProductIdLists::usbId(model.value(Pid), &pid))
            continue;
        const QList<HidDeviceInfo> list = hid->enumerate(vid, pid);
        if (list.isEmpty())
            continue;
        attach(i, list, vid, pid);
        return;
    }
    // Nothing there: a transmitter that comes back unopenable is reported again.
    m_refusalReported = false;
}

void DeviceHotPlug::attach(int row, const QList<HidDeviceInfo>& list, quint16 vid, quint16 pid) {
    const QStringList model = m_knownModels.at(row);
    USBManager* usb = USBManager::getInstance();
    usb->openDevice(hex4(vid), hex4(pid));
    if (!usb->isOpen) {
        // Not held as attached: the next tick tries again.
        usb->closeDevice();
        if (!m_refusalReported) {
            m_refusalReported = true;
            const QString reason = refusalReason(model, list);
            qDebug().noquote() << "open USB refused:" << reason;
            emit openRefused(reason);
        }
        return;
    }
    m_refusalReported = false;
    m_heldEnumeration = list;
    m_attached = true;
    m_model = model;
    m_vid = vid;
    m_pid = pid;
    m_vidText = model.value(Vid);
    m_pidText = model.value(Pid);
    recordInStore(model, pid);
    qDebug() << "find USB device";
    emit deviceArrived(model);
    if (!m_queryOnArrival)
        return;
    // After a transmitter update the device restarts; it is asked again once
    // the update is over, so the pages never show the old version.
    m_queryPending = true;
    if (!DataManager::instance()->transmitterUpdateRunning)
        startQuery();
}

void DeviceHotPlug::recordInStore(const QStringList& model, quint16 pid) {
    DataManager* dm = DataManager::instance();
    dm->currentDeviceName = model.value(Name);
    dm->currentDeviceType = model.value(Type);
    dm->currentDeviceHollcat = model.value(Hollcat);
    dm->currentDeviceProductId = pid;
    // The release lists belong to this model: another model's must not stay.
    dm->currentTransmitterDown.clear();
    dm->currentTransmitterHelp.clear();
    dm->currentTransmitterImages.clear();
    dm->currentTransmitterFlashImages.clear();
    for (const DirectDeviceEntry& e : qAsConst(dm->directDevices)) {
        if (e.name != model.value(Name))
            continue;
        dm->currentTransmitterDown = e.down;
        dm->currentTransmitterHelp = e.help;
        dm->currentTransmitterImages = e.bin;
        dm->currentTransmitterFlashImages = e.falsh;
        break;
    }
}

void DeviceHotPlug::startQuery() {
    if (m_query)
        return;
    auto* query = new GetDeviceInfoThread(true);
    // Held from now on: nothing else exchanges until the query's end.
    if (!LinkBusyState::instance()->hold(query)) {
        delete query;
        return;
    }
    m_queryPending = false;
    m_queryOk = false;
    m_query = query;
    connect(query, &GetDeviceInfoThread::sendCusse, this, [this] { m_queryOk = true; });
    connect(query, &GetDeviceInfoThread::sendError, this, [this] { m_queryOk = false; });
    connect(query, &QThread::finished, this, &DeviceHotPlug::queryFinished);
    // A short pause after opening, without blocking the interface.
    QTimer::singleShot(QueryDelayMs, query, [query] { query->start(); });
}

void DeviceHotPlug::queryFinished() {
    GetDeviceInfoThread* query = m_query;
    m_query.clear();
    if (query)
        query->deleteLater();
    emit identityQueryFinished(m_queryOk);
    finishPendingClose();
}

void DeviceHotPlug::handleRemoval(const QString& path) {
    quint16 vid = 0, pid = 0;
    if (!m_attached || !parseRemovalPath(path, &vid, &pid) || vid != m_vid || pid != m_pid)
        return;
    detach();
}

void DeviceHotPlug::detach() {
    m_heldEnumeration.clear();
    m_attached = false;
    m_queryPending = false;
    qDebug().noquote() << "close USB:" << m_vidText << m_pidText;
    if (m_query && !m_query->isRunning() && !m_query->isFinished()) {
        // Still waiting for its start: it never touched the link.
        GetDeviceInfoThread* query = m_query;
        m_query.clear();
        delete query;
    }
    USBManager* usb = USBManager::getInstance();
    if (LinkBusyState::instance()->isBusy()) {
        // A worker may be inside a read or write: the link is only marked
        // closed, the worker fails its step, and the handle is closed once
        // it has finished.
        usb->isOpen = false;
        m_closePending = true;
    } else {
        usb->closeDevice();
    }
    DataManager* dm = DataManager::instance();
    RemovalNotice notice = RemovalNotice::CableDisconnected;
    if (dm->receiverUpdateRunning)
        notice = RemovalNotice::UpdateMayFail;
    else if (dm->transmitterUpdateRunning)
        notice = RemovalNotice::None; // it restarts by itself at the end of an update
    emit deviceRemoved(notice);
    if (!m_closePending)
        emit linkClosed();
}

void DeviceHotPlug::finishPendingClose() {
    if (!m_closePending || LinkBusyState::instance()->isBusy())
        return;
    m_closePending = false;
    USBManager::getInstance()->closeDevice();
    emit linkClosed();
}

QString DeviceHotPlug::accessAdvice(const QString& name, const QString& nodePath) {
    return tr("找到遥控器 %1，但没有打开设备节点 %2 的权限。请将 udev 规则 "
              "packaging/udev/70-korvex-transmitter.rules 复制到 /etc/udev/rules.d/，执行 "
              "“udevadm control --reload-rules”，然后重新插入遥控器。")
        .arg(name, nodePath);
}

QString DeviceHotPlug::refusalReason(const QStringList& model, const QList<HidDeviceInfo>& list) const {
    const QString name = model.value(Name);
    for (const HidDeviceInfo& d : list)
        if (!Platform::deviceNodeAccessible(d.path))
            return accessAdvice(name, d.path);
    return tr("找到遥控器 %1，但无法打开，程序会继续尝试。").arg(name);
}
