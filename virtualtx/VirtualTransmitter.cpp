/*
 * Emulates the device end of a HID transport in memory. enumerate and openPath expose the
 * configured interfaces; write checks an output report, parses it into a VirtualCommand and offers
 * it to each module in turn until one claims it; modules queue answers through reply(), which
 * read() later hands out in order. One mutex guards all state: module handlers run under it, while
 * clock sleeps and the removal listener run after it is released. Faults inject zero-length
 * writes, dropped, late or stale replies, silence and unplugging, and unplugging bumps a
 * generation so older handles fail. The whole state round-trips through a JSON object or file.
 */
#include "virtualtx/VirtualTransmitter.h"

#include "platform/Clock.h"
#include "platform/DeviceRemovalMonitor.h"
#include "platform/RegularFile.h"
#include "virtualtx/VirtualFlash.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualModelMemory.h"
#include "virtualtx/VirtualReceiver.h"
#include "virtualtx/VirtualStateReader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>

namespace {
// Formats a 16-bit value as four upper-case hex digits padded with zeros, e.g. 0x1a gives "001A".
QString hex4(unsigned short v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }
} // namespace

// Module order matters: write() offers each command to the modules in this order and stops at the
// first that claims it. m_identity keeps a raw pointer to the first module, which stays valid
// because moving the unique_ptr moves only the pointer, not the object.
VirtualTransmitter::VirtualTransmitter() {
    auto identity = std::make_unique<VirtualIdentity>();
    m_identity = identity.get();
    m_modules.push_back(std::move(identity));
    // Further modules register here.
    m_modules.push_back(std::make_unique<VirtualFlash>());
    m_modules.push_back(std::make_unique<VirtualReceiver>());
    m_modules.push_back(std::make_unique<VirtualModelMemory>());
    // Runs after every module is registered, because resetState() resets each module.
    resetState();
}

VirtualTransmitter::~VirtualTransmitter() = default;


// Restores the defaults and resets each module, but leaves m_handles, m_generation, the removal
// listener and m_pendingRemovals as they are, so a handle opened before a reset stays valid.
void VirtualTransmitter::resetState() {
    QMutexLocker lock(&m_mutex);
    for (auto& m : m_modules)
        m->reset();
    m_vid = 0x284E;
    m_pid = 0x8E00;
    m_interfaces = {Interface{QStringLiteral("virtual:284e:8e00:mi_00"), 0}};
    m_faults = Faults();
    m_returnAtMs = -1;
    m_pending.clear();
    m_hasLastReply = false;
    m_replyCount = 0;
    m_writeCount = 0;
    m_linkMode = 1;
    m_log.clear();
    m_refusedReports = 0;
}

qint64 VirtualTransmitter::nowMs() const { return Clock::instance()->nowMs(); }

// Ends a timed unplug once the clock reaches m_returnAtMs. Each locked entry point calls this
// first, so the device returns lazily, without a timer. The caller must hold m_mutex.
void VirtualTransmitter::refreshPresenceLocked() {
    if (m_faults.unplugged && m_returnAtMs >= 0 && nowMs() >= m_returnAtMs) {
        m_faults.unplugged = false;
        m_returnAtMs = -1;
    }
}

// A handle counts only if this object issued it and it carries the current generation. Unplugging
// bumps m_generation, so earlier handles fail even though they stay in m_handles until close(). An
// unknown pointer gives false.
bool VirtualTransmitter::handleValidLocked(HidHandle h) const {
    for (const auto& handle : m_handles)
        if (handle.get() == h)
            return handle->generation == m_generation;
    return false;
}

QList<HidDeviceInfo> VirtualTransmitter::enumerate(unsigned short vendorId, unsigned short productId) {
    QMutexLocker lock(&m_mutex);
    refreshPresenceLocked();
    QList<HidDeviceInfo> out;
    if (m_faults.unplugged)
        return out;
    // Zero acts as a wildcard, so enumerate(0, 0) lists every interface of a present device.
    if ((vendorId != 0 && vendorId != m_vid) || (productId != 0 && productId != m_pid))
        return out;
    for (const Interface& i : m_interfaces) {
        HidDeviceInfo info;
        info.path = i.path;
        info.vendorId = m_vid;
        info.productId = m_pid;
        info.interfaceNumber = i.number;
        info.productString = QStringLiteral("Virtual transmitter");
        out.append(info);
    }
    return out;
}

// Each open makes a new Handle stamped with the current generation, and its address is the
// HidHandle. Opening the same path twice gives two distinct handles.
HidHandle VirtualTransmitter::openPath(const QString& path) {
    QMutexLocker lock(&m_mutex);
    refreshPresenceLocked();
    if (m_faults.unplugged)
        return nullptr;
    const bool known = std::any_of(m_interfaces.cbegin(), m_interfaces.cend(),
                                   [&](const Interface& i) { return i.path == path; });
    if (!known)
        return nullptr;
    m_handles.push_back(std::make_unique<Handle>(Handle{m_generation}));
    return m_handles.back().get();
}

// Removes the handle by address whether or not the device is present; an unknown or already closed
// handle changes nothing.
void VirtualTransmitter::close(HidHandle handle) {
    QMutexLocker lock(&m_mutex);
    m_handles.erase(std::remove_if(m_handles.begin(), m_handles.end(),
                                   [&](const std::unique_ptr<Handle>& h) { return h.get() == handle; }),
                    m_handles.end());
}

// Removed paths and the listener are copied under the lock and used after it is released, so a
// listener that calls back into this object does not block on m_mutex.
int VirtualTransmitter::write(HidHandle handle, const unsigned char* data, size_t length) {
    QStringList removed;
    std::function<void(const QString&)> listener;
    int result = -1;
    {
        QMutexLocker lock(&m_mutex);
        refreshPresenceLocked();
        if (m_faults.unplugged || !handleValidLocked(handle))
            return -1;
        // The output report has one length and report id 0; anything else
        // never reaches the device, as the HID layer refuses it.
        if (length != ReportLength || !data || data[0] != 0) {
            ++m_refusedReports;
            return -1;
        }
        // Drops the report id byte; the remaining ReportLength - 1 bytes are what the command is
        // parsed from.
        unsigned char report[ReportLength - 1];
        std::memcpy(report, data + 1, sizeof report);
        const VirtualCommand command = VirtualCommand::parse(report);
        // Zero-write faults count only writes of zeroWriteCommand, or every write when it is -1.
        // zeroWrites is used up first; then, with zeroWriteEvery 3, matching writes 3, 6 and 9
        // return 0. Such writes are neither logged nor handled.
        if (m_faults.zeroWriteCommand < 0 || command.cmd == quint64(m_faults.zeroWriteCommand)) {
            ++m_writeCount;
            if (m_faults.zeroWrites > 0) {
                --m_faults.zeroWrites; // sent nothing
                return 0;
            }
            if (m_faults.zeroWriteEvery > 0 && m_writeCount % quint64(m_faults.zeroWriteEvery) == 0)
                return 0;
        }
        // The log keeps each command without its data payload.
        VirtualCommand logged = command;
        logged.data.clear();
        m_log.append(logged);
        // A stale reply replays the last queued answer at once, with no late passes, and the
        // command never reaches the modules. Without any earlier reply the counter is not used up
        // and the command is handled normally.
        if (m_faults.staleReplies > 0 && m_hasLastReply) {
            --m_faults.staleReplies;
            VirtualReply stale = m_lastReply;
            stale.availableAtMs = nowMs();
            stale.latePasses = 0;
            m_pending.push_back(stale);
        } else {
            for (auto& m : m_modules)
                if (m->handle(*this, command))
                    break;
        }
        // Success reports the full report length, report id byte included.
        result = static_cast<int>(length);
        // scheduleUnplug() from a handler fills m_pendingRemovals; they are delivered below, after
        // the lock is released.
        removed = m_pendingRemovals;
        m_pendingRemovals.clear();
        listener = m_removalListener;
    }
    if (listener)
        for (const QString& p : removed)
            listener(p);
    return result;
}

// Modules call this with the lock held. m_replyCount counts every reply, dropped ones too, so with
// dropEvery 2 the 2nd, 4th and 6th replies are lost. A dropped reply still becomes m_lastReply, so
// a stale fault can replay it.
void VirtualTransmitter::reply(const VirtualCommand& to, quint32 cmd, quint32 a1, quint32 a2, quint32 a3,
                               quint32 a4, const QByteArray& data, qint64 delayMs) {
    ++m_replyCount;
    VirtualReply r;
    r.echo = to.seq;
    r.cmd = cmd;
    r.arg1 = a1;
    r.arg2 = a2;
    r.arg3 = a3;
    r.arg4 = a4;
    // Data is cut or zero-padded to exactly 256 bytes: 10 bytes become 10 plus 246 zeros, 300
    // become the first 256. Empty data stays empty.
    if (!data.isEmpty()) {
        r.data = data.left(256);
        if (r.data.size() < 256)
            r.data.append(QByteArray(256 - r.data.size(), '\0'));
    }
    r.availableAtMs = nowMs() + (delayMs > 0 ? delayMs : 0);
    // latePasses is copied when the reply is queued, so a later setFaults() does not change
    // replies already waiting.
    r.latePasses = m_faults.latePasses;
    m_lastReply = r;
    m_hasLastReply = true;
    if (m_faults.dropEvery > 0 && m_replyCount % static_cast<quint64>(m_faults.dropEvery) == 0)
        return;
    m_pending.push_back(r);
}

// Returns the bytes copied, 0 on a timeout, or -1 when the device is absent or the handle is dead.
// Only the head of the queue is looked at, and every sleep happens after the lock is released so
// other threads can write meanwhile.
int VirtualTransmitter::read(HidHandle handle, unsigned char* data, size_t length, int timeoutMs) {
    Clock* clock = Clock::instance();
    qint64 waitMs = 0;
    {
        QMutexLocker lock(&m_mutex);
        refreshPresenceLocked();
        if (m_faults.unplugged || !handleValidLocked(handle))
            return -1;
        // A blocking read on a device with nothing queued waits one second at a time.
        const qint64 timeout = timeoutMs < 0 ? 1000 : timeoutMs;
        if (!m_faults.silent && !m_pending.empty()) {
            VirtualReply& head = m_pending.front();
            // Each read spends one late pass and times out; with latePasses 2 the third read
            // delivers the reply.
            if (head.latePasses > 0) {
                --head.latePasses;
                waitMs = timeout;
            } else {
                // With the head due in 30 ms and a 100 ms timeout, the read sleeps 30 ms and
                // returns it; due in 250 ms, it sleeps 100 ms, returns 0 and the reply stays
                // queued. The reply is popped before sleeping, so no other reader gets it too.
                const qint64 until = head.availableAtMs - nowMs();
                if (until <= timeout) {
                    waitMs = until > 0 ? until : 0;
                    const QByteArray bytes = head.serialize();
                    m_pending.pop_front();
                    lock.unlock();
                    if (waitMs > 0)
                        clock->sleepMs(waitMs);
                    // At most length bytes are copied; the rest of the serialized reply is lost
                    // for this read.
                    const size_t n = std::min<size_t>(length, static_cast<size_t>(bytes.size()));
                    std::memcpy(data, bytes.constData(), n);
                    return static_cast<int>(n);
                }
                waitMs = timeout;
            }
        } else {
            waitMs = timeout;
        }
    }
    clock->sleepMs(waitMs);
    return 0;
}

// Removal paths are reported only when the device goes from present to absent, so a second unplug
// changes the return time without repeating notifications. Queued replies are dropped and the link
// mode goes back to 1.
void VirtualTransmitter::unplugLocked(qint64 returnAfterMs, QStringList* removedPaths) {
    if (!m_faults.unplugged)
        for (const Interface& i : m_interfaces)
            removedPaths->append(DeviceRemovalMonitor::interfacePath(m_vid, m_pid, i.number));
    m_faults.unplugged = true;
    m_faults.returnAfterMs = returnAfterMs;
    m_returnAtMs = returnAfterMs >= 0 ? nowMs() + returnAfterMs : -1;
    ++m_generation; // every open handle is dead now
    m_pending.clear();
    m_linkMode = 1;
}

// Takes no lock: it is for module handlers, which already run under m_mutex inside write(), and
// write() delivers the collected paths.
void VirtualTransmitter::scheduleUnplug(qint64 returnAfterMs) { unplugLocked(returnAfterMs, &m_pendingRemovals); }

// Takes the lock itself and calls the listener after releasing it.
void VirtualTransmitter::unplug(qint64 returnAfterMs) {
    QStringList removed;
    std::function<void(const QString&)> listener;
    {
        QMutexLocker lock(&m_mutex);
        unplugLocked(returnAfterMs, &removed);
        listener = m_removalListener;
    }
    if (listener)
        for (const QString& p : removed)
            listener(p);
}

// Only clears the unplugged flag and cancels a timed return; the generation stays, so handles from
// before the unplug remain dead and callers must open again.
void VirtualTransmitter::plugIn() {
    QMutexLocker lock(&m_mutex);
    m_faults.unplugged = false;
    m_returnAtMs = -1;
}

// May end a timed unplug as a side effect.
bool VirtualTransmitter::isPresent() const {
    QMutexLocker lock(&m_mutex);
    const_cast<VirtualTransmitter*>(this)->refreshPresenceLocked();
    return !m_faults.unplugged;
}

void VirtualTransmitter::setRemovalListener(std::function<void(const QString&)> listener) {
    QMutexLocker lock(&m_mutex);
    m_removalListener = std::move(listener);
}

unsigned short VirtualTransmitter::vendorId() const {
    QMutexLocker lock(&m_mutex);
    return m_vid;
}

unsigned short VirtualTransmitter::productId() const {
    QMutexLocker lock(&m_mutex);
    return m_pid;
}

void VirtualTransmitter::setUsbIds(unsigned short vendorId, unsigned short productId) {
    QMutexLocker lock(&m_mutex);
    m_vid = vendorId;
    m_pid = productId;
}

QList<VirtualTransmitter::Interface> VirtualTransmitter::interfaces() const {
    QMutexLocker lock(&m_mutex);
    return m_interfaces;
}

void VirtualTransmitter::setInterfaces(const QList<Interface>& list) {
    QMutexLocker lock(&m_mutex);
    m_interfaces = list;
}

VirtualTransmitter::Faults VirtualTransmitter::faults() const {
    QMutexLocker lock(&m_mutex);
    return m_faults;
}

// The return time counts from this call: unplugged with returnAfterMs 500 set at clock 1000
// returns at 1500. Unlike unplug(), setting unplugged here neither bumps the generation nor
// notifies the listener.
void VirtualTransmitter::setFaults(const Faults& f) {
    QMutexLocker lock(&m_mutex);
    m_faults = f;
    m_writeCount = 0; // "every n-th write" counts from here
    m_returnAtMs = (f.unplugged && f.returnAfterMs >= 0) ? nowMs() + f.returnAfterMs : -1;
}

QVector<VirtualCommand> VirtualTransmitter::commandLog() const {
    QMutexLocker lock(&m_mutex);
    return m_log;
}

int VirtualTransmitter::refusedReports() const {
    QMutexLocker lock(&m_mutex);
    return m_refusedReports;
}

void VirtualTransmitter::clearCommandLog() {
    QMutexLocker lock(&m_mutex);
    m_log.clear();
}

// ---- state file ----

namespace {
// "284E", "0x284E" or a number.
bool parseHex16(const QJsonValue& v, unsigned short* out) {
    // Numbers must be whole and within 0..65535, so 65535.5 and -1 fail, and NaN fails the range
    // test. Text is always read as hex, so "10" means 16.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!(d >= 0 && d <= 0xFFFF) || d != double(int(d)))
            return false;
        *out = static_cast<unsigned short>(d);
        return true;
    }
    if (!v.isString())
        return false;
    QString s = v.toString();
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        s = s.mid(2);
    bool ok = false;
    const uint x = s.toUInt(&ok, 16);
    if (!ok || x > 0xFFFF)
        return false;
    *out = static_cast<unsigned short>(x);
    return true;
}
} // namespace

// Starts from resetState(), so absent keys keep their defaults. Field errors are recorded in the
// reader, every field is still read, and state.ok() decides at the end. resetState() takes m_mutex
// itself, which is why it runs before locking and after unlocking.
bool VirtualTransmitter::loadState(const QJsonObject& root, QString* error) {
    resetState();
    QMutexLocker lock(&m_mutex);
    const VirtualStateReader state(root);
    const VirtualStateReader usb = state.object(QStringLiteral("usb"));
    auto readId = [&](const QString& key, unsigned short* out) {
        if (usb.contains(key) && !parseHex16(usb.value(key), out))
            usb.fail(key, QStringLiteral("must be a 16-bit hexadecimal text or number"));
    };
    readId(QStringLiteral("vendorId"), &m_vid);
    readId(QStringLiteral("productId"), &m_pid);
    QList<VirtualStateReader> interfaces;
    // When objects() yields a list, it replaces the default interfaces; otherwise one default path
    // is built from the ids just read, e.g. vendorId "1234" gives "virtual:1234:8e00:mi_00".
    if (usb.objects(QStringLiteral("interfaces"), MaxInterfaces, &interfaces)) {
        m_interfaces.clear();
        for (const VirtualStateReader& i : interfaces) {
            Interface entry;
            // An entry with a bad path is still appended; the recorded failure makes the whole
            // load fail.
            if (!i.text(QStringLiteral("path"), MaxPathLength, &entry.path) || entry.path.isEmpty())
                i.fail(QStringLiteral("path"), QStringLiteral("must be given as a text that is not empty"));
            i.number(QStringLiteral("interface"), 0, 255, &entry.number);
            m_interfaces.append(entry);
        }
    } else {
        m_interfaces = {Interface{QStringLiteral("virtual:%1:%2:mi_00").arg(hex4(m_vid).toLower(), hex4(m_pid).toLower()), 0}};
    }
    const VirtualStateReader f = state.object(QStringLiteral("faults"));
    f.boolean(QStringLiteral("silent"), &m_faults.silent);
    f.number(QStringLiteral("dropEvery"), 0, VirtualStateReader::MaxCount, &m_faults.dropEvery);
    f.number(QStringLiteral("latePasses"), 0, VirtualStateReader::MaxCount, &m_faults.latePasses);
    f.number(QStringLiteral("staleReplies"), 0, VirtualStateReader::MaxCount, &m_faults.staleReplies);
    f.number(QStringLiteral("zeroWrites"), 0, VirtualStateReader::MaxCount, &m_faults.zeroWrites);
    f.number(QStringLiteral("zeroWriteEvery"), 0, VirtualStateReader::MaxCount, &m_faults.zeroWriteEvery);
    f.number(QStringLiteral("zeroWriteCommand"), -1, VirtualStateReader::MaxWord, &m_faults.zeroWriteCommand);
    f.boolean(QStringLiteral("unplugged"), &m_faults.unplugged);
    f.number(QStringLiteral("returnAfterMs"), -1, VirtualStateReader::MaxDelayMs, &m_faults.returnAfterMs);
    m_returnAtMs = (m_faults.unplugged && m_faults.returnAfterMs >= 0) ? nowMs() + m_faults.returnAfterMs : -1;
    // Each module reads its own part from the same reader before ok() is checked.
    for (auto& m : m_modules)
        m->load(state);
    if (state.ok())
        return true;
    if (error)
        *error = state.error();
    lock.unlock();
    resetState(); // nothing of a refused file stays
    return false;
}

// Ids are written as four-digit hex text, which parseHex16 reads back; each module then adds its
// own part to root.
QJsonObject VirtualTransmitter::saveState() const {
    QMutexLocker lock(&m_mutex);
    QJsonObject root;
    root.insert(QStringLiteral("format"), QStringLiteral("korvex-virtual-transmitter"));
    root.insert(QStringLiteral("version"), 1);
    QJsonObject usb;
    usb.insert(QStringLiteral("vendorId"), hex4(m_vid));
    usb.insert(QStringLiteral("productId"), hex4(m_pid));
    QJsonArray ifs;
    for (const Interface& i : m_interfaces)
        ifs.append(QJsonObject{{QStringLiteral("path"), i.path}, {QStringLiteral("interface"), i.number}});
    usb.insert(QStringLiteral("interfaces"), ifs);
    root.insert(QStringLiteral("usb"), usb);
    QJsonObject f;
    f.insert(QStringLiteral("silent"), m_faults.silent);
    f.insert(QStringLiteral("dropEvery"), m_faults.dropEvery);
    f.insert(QStringLiteral("latePasses"), m_faults.latePasses);
    f.insert(QStringLiteral("staleReplies"), m_faults.staleReplies);
    f.insert(QStringLiteral("zeroWrites"), m_faults.zeroWrites);
    f.insert(QStringLiteral("zeroWriteEvery"), m_faults.zeroWriteEvery);
    f.insert(QStringLiteral("zeroWriteCommand"), double(m_faults.zeroWriteCommand));
    f.insert(QStringLiteral("unplugged"), m_faults.unplugged);
    f.insert(QStringLiteral("returnAfterMs"), static_cast<double>(m_faults.returnAfterMs));
    root.insert(QStringLiteral("faults"), f);
    for (const auto& m : m_modules)
        m->save(root);
    return root;
}

// The size cap is 128 << 20 = 134217728 bytes, checked by RegularFile::read. Text that is valid
// JSON but not an object fails as well.
bool VirtualTransmitter::loadStateFile(const QString& path, QString* error) {
    // Every memory at its bound, written as base64, stays under 110 MB.
    constexpr qint64 MaxStateFileSize = qint64(128) << 20;
    QByteArray bytes;
    const RegularFile::Status status = RegularFile::read(path, MaxStateFileSize, &bytes);
    if (status != RegularFile::Status::Ok) {
        if (error)
            *error = QStringLiteral("cannot open state file: %1")
                         .arg(RegularFile::describe(status, path, MaxStateFileSize));
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("state file %1 is not a JSON object: %2 at offset %3")
                         .arg(path, pe.errorString())
                         .arg(pe.offset);
        return false;
    }
    return loadState(doc.object(), error);
}

// Writes the saveState() object as indented JSON; on failure the reason from RegularFile::write
// goes into error.
bool VirtualTransmitter::saveStateFile(const QString& path, QString* error) const {
    QString why;
    if (RegularFile::write(path, QJsonDocument(saveState()).toJson(QJsonDocument::Indented), &why) !=
        RegularFile::Status::Ok) {
        if (error)
            *error = QStringLiteral("cannot write state file: %1").arg(why);
        return false;
    }
    return true;
}
