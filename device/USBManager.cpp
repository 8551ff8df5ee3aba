#include "device/USBManager.h"

#include "device/LinkBusyState.h"
#include "platform/Clock.h"
#include "platform/Deadline.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QtEndian>

#include <cstring>

namespace {
// The per-exchange trace has a category of its own so that, when debug output
// is switched off, its lines are not even formatted (two per 11 ms exchange).
Q_LOGGING_CATEGORY(linkTrace, "korvex.link")
} // namespace

USBManager* USBManager::getInstance() {
    static USBManager* manager = new USBManager; // lives until the process ends
    return manager;
}

USBManager::USBManager() {
    HidTransport::instance()->init();
    vid = QStringLiteral("284E");
    pid = QStringLiteral("8E00");
    block.seq = SeqFirst;
    replyCmd = 0;
    isOpen = false;
}

USBManager::~USBManager() {
    closeDevice();
    qDebug().noquote() << "close usb sucess :" << vid + QLatin1Char(' ') + pid;
    HidTransport::instance()->exit();
}

void USBManager::openDevice(const QString& v, const QString& p) {
    vid = v;
    pid = p;
    openDevice();
}

void USBManager::openDevice() {
    HidTransport* hid = HidTransport::instance();
    {
        // Opening over an open handle would leak it and hold the device twice.
        QMutexLocker lock(&m_handleMutex);
        dropHandleLocked();
    }
    hid->init();
    bool okV = false, okP = false;
    const unsigned short v = static_cast<unsigned short>(vid.toUInt(&okV, 16));
    const unsigned short p = static_cast<unsigned short>(pid.toUInt(&okP, 16));
    const QList<HidDeviceInfo> list = (okV && okP) ? hid->enumerate(v, p) : QList<HidDeviceInfo>();
    if (list.isEmpty()) {
        qDebug().noquote() << "hid_enumerate usb error: " << vid + QLatin1Char(' ') + pid;
        return;
    }
    enumeration = list;
    const QString first = list.first().path;
    const QString chosen = (first.contains(QLatin1String("mi_00")) || first.contains(QLatin1String("MI_00")))
                               ? first
                               : list.last().path;
    HidHandle opened = hid->openPath(chosen);
    {
        QMutexLocker lock(&m_handleMutex);
        m_device = opened;
        isOpen = opened != nullptr;
    }
    if (opened) {
        qDebug().noquote() << "open usb sucess :" << vid + QLatin1Char(' ') + pid;
    } else {
        qDebug().noquote() << "open usb error: " << vid + QLatin1Char(' ') + pid;
    }
}

void USBManager::closeDevice() {
    enumeration.clear();
    {
        QMutexLocker lock(&m_handleMutex);
        dropHandleLocked();
    }
    qDebug().noquote() << "close usb sucess :" << vid + QLatin1Char(' ') + pid;
}

void USBManager::dropHandleLocked() {
    isOpen = false;
    if (!m_device)
        return;
    if (m_handleUsers > 0)
        m_closeWhenIdle.append(m_device); // a read or write is using it right now
    else
        HidTransport::instance()->close(m_device);
    m_device = nullptr;
}

bool USBManager::hasHandle() const {
    QMutexLocker lock(&m_handleMutex);
    return m_device != nullptr;
}

HidHandle USBManager::acquireHandle() {
    if (!LinkBusyState::allowsCurrentThread())
        return nullptr; // another thread's worker holds the link
    QMutexLocker lock(&m_handleMutex);
    if (!m_device || !isOpen)
        return nullptr;
    ++m_handleUsers;
    return m_device;
}

void USBManager::releaseHandle() {
    QMutexLocker lock(&m_handleMutex);
    if (--m_handleUsers > 0)
        return;
    for (HidHandle h : qAsConst(m_closeWhenIdle))
        HidTransport::instance()->close(h);
    m_closeWhenIdle.clear();
}

void USBManager::setCommand(quint32 c, quint32 a1, quint32 a2, quint32 a3, quint32 a4) {
    block.cmd = c;
    block.arg1 = a1;
    block.arg2 = a2;
    block.arg3 = a3;
    block.arg4 = a4;
}

QByteArray USBManager::buildReport(const CommandBlock& c, const unsigned char* data) {
    QByteArray report(ReportSize, '\0');
    uchar* p = reinterpret_cast<uchar*>(report.data());
    const quint32 words[6] = {c.seq, c.cmd, c.arg1, c.arg2, c.arg3, c.arg4};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian(words[i], p + 1 + 4 * i);
    if (data)
        std::memcpy(p + 25, data, DataSize);
    return report;
}

int USBManager::writeCommand(CommandBlock command) { return send(command, nullptr); }

int USBManager::writeCommandData(CommandBlock command, const unsigned char* data) { return send(command, data); }

int USBManager::send(const CommandBlock& command, const unsigned char* data) {
    const HidHandle handle = acquireHandle();
    if (!handle) {
        // Nothing is sent; the pause keeps every caller's retry loop from spinning.
        Clock::instance()->sleepMs(DeadLinkPauseMs);
        return -1;
    }
    const QByteArray report = buildReport(command, data);
    ++block.seq;
    if (block.seq > SeqLast)
        block.seq = SeqFirst;
    Clock* clock = Clock::instance();
    clock->sleepMs(1);
    const int result = HidTransport::instance()->write(
        handle, reinterpret_cast<const unsigned char*>(report.constData()), static_cast<size_t>(report.size()));
    releaseHandle();
    clock->sleepMs(10);
    // Only a failure changes the state: a removal may have marked the link
    // closed while this write was under way.
    if (result < 0)
        isOpen = false;
    qCDebug(linkTrace) << "write command : " << block.seq << command.cmd << command.arg1 << command.arg2 << command.arg3
             << command.arg4 << result;
    return result;
}

void USBManager::getCommand() { receive(ReceiveTimeoutMs, false); }

void USBManager::getCommandData() { receive(ReceiveTimeoutMs, true); }

void USBManager::getCommandBlocking(int timeoutMs) {
    if (!isOpen)
        return;
    // Read in 100 ms slices until a report arrives or the caller's time is up.
    Deadline deadline(timeoutMs > 0 ? timeoutMs : 0);
    do {
        const qint64 slice = qMin<qint64>(ReceiveTimeoutMs, qMax<qint64>(deadline.remaining(), 1));
        if (receive(static_cast<int>(slice), false) < 0 || replyCmd != 0)
            return;
    } while (!deadline.expired() && isOpen);
}

int USBManager::receive(int timeoutMs, bool withData) {
    const HidHandle handle = acquireHandle();
    if (!handle) {
        // Nothing to read; the pause keeps a caller's poll loop from spinning.
        Clock::instance()->sleepMs(1);
        return -1;
    }
    unsigned char buffer[ReportSize];
    std::memset(buffer, 0, sizeof buffer);
    replyCmd = 0;
    const int n = HidTransport::instance()->read(handle, buffer, sizeof buffer, timeoutMs);
    releaseHandle();
    if (n < 0) {
        // A vanished device fails at once; wait out the read time as a quiet one would.
        Clock::instance()->sleepMs(timeoutMs);
        return n;
    }
    if (n == 0)
        return 0;
    const quint32 echo = qFromLittleEndian<quint32>(buffer);
    replyCmd = qFromLittleEndian<quint32>(buffer + 4);
    replyArg1 = qFromLittleEndian<quint32>(buffer + 8);
    replyArg2 = qFromLittleEndian<quint32>(buffer + 12);
    replyArg3 = qFromLittleEndian<quint32>(buffer + 16);
    replyArg4 = qFromLittleEndian<quint32>(buffer + 20);
    if (withData)
        std::memcpy(replyData.data(), buffer + 24, DataSize);
    qCDebug(linkTrace) << "get command : " << echo << replyCmd << replyArg1 << replyArg2 << replyArg3 << replyArg4 << n;
    return n;
}
