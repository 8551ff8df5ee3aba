#pragma once

#include "device/HidTransport.h"
#include "virtualtx/VirtualCommand.h"
#include "virtualtx/VirtualModule.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVector>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class VirtualIdentity;

// The device side of the HID protocol, standing where hidapi stands. Every
// sleep and wait uses the process clock, so under a SimulatedClock a whole
// firmware update runs in milliseconds. The state file format is documented
// in virtualtx/README.md.
class VirtualTransmitter : public HidTransport {
public:
    // Output report: the report id 0, then the 280 bytes the device sees.
    static constexpr size_t ReportLength = 281;
    static constexpr int MaxInterfaces = 16;
    static constexpr int MaxPathLength = 260;

    struct Interface {
        QString path;
        int number = 0;
    };
    struct Faults {
        bool silent = false;    // reads nothing, ever
        int dropEvery = 0;      // every n-th reply is lost (0 = none)
        int latePasses = 0;     // each reply is delivered n reads late
        int staleReplies = 0;   // the next n commands are answered with the previous reply
        int zeroWrites = 0;     // the next n writes send nothing and return 0
        int zeroWriteEvery = 0; // every n-th write sends nothing and returns 0 (0 = none)
        qint64 zeroWriteCommand = -1; // the two above count only writes of this command code (-1 = any)
        bool unplugged = false; // absent from enumeration; open handles fail
        qint64 returnAfterMs = -1; // an unplugged device comes back after this long (-1 = never)
    };

    VirtualTransmitter();
    ~VirtualTransmitter() override;

    // HidTransport
    int init() override { return 0; }
    void exit() override {}
    QList<HidDeviceInfo> enumerate(unsigned short vendorId, unsigned short productId) override;
    HidHandle openPath(const QString& path) override;
    int write(HidHandle handle, const unsigned char* data, size_t length) override;
    int read(HidHandle handle, unsigned char* data, size_t length, int timeoutMs) override;
    void close(HidHandle handle) override;

    // State file
    bool loadState(const QJsonObject& root, QString* error = nullptr);
    QJsonObject saveState() const;
    bool loadStateFile(const QString& path, QString* error = nullptr);
    bool saveStateFile(const QString& path, QString* error = nullptr) const;
    void resetState();

    // USB identity
    unsigned short vendorId() const;
    unsigned short productId() const;
    void setUsbIds(unsigned short vendorId, unsigned short productId);
    QList<Interface> interfaces() const;
    void setInterfaces(const QList<Interface>& list);

    // Faults and plugging
    Faults faults() const;
    void setFaults(const Faults& f);
    // Leaves enumeration; comes back after returnAfterMs of clock time (-1 = stays away).
    void unplug(qint64 returnAfterMs = -1);
    void plugIn();
    bool isPresent() const;
    // Called (outside the lock) with the removed interface's path in the
    // "...#VID_xxxx&PID_xxxx&MI_00#..." form when the device leaves.
    void setRemovalListener(std::function<void(const QString&)> listener);

    // Link state shared by the modules
    quint32 linkMode() const { return m_linkMode; }
    void setLinkMode(quint32 mode) { m_linkMode = mode; }

    // For modules (called with the lock held from handle()):
    // queue a reply to the command being handled; delayMs = device processing time.
    void reply(const VirtualCommand& to, quint32 cmd, quint32 a1 = 0, quint32 a2 = 0, quint32 a3 = 0,
               quint32 a4 = 0, const QByteArray& data = QByteArray(), qint64 delayMs = 0);
    // Leave the bus (reset) from inside a handler; comes back after delayMs.
    void scheduleUnplug(qint64 returnAfterMs);
    qint64 nowMs() const;

    // Every command received, in order (tests inspect it).
    QVector<VirtualCommand> commandLog() const;
    // Writes refused for their length or report id (never handled, not logged).
    int refusedReports() const;
    void clearCommandLog();
    // Whether the device can be found, opened and talked to at all.
    VirtualIdentity* identity() const { return m_identity; }
    template <class T> T* module() const {
        for (const auto& m : m_modules)
            if (auto* t = dynamic_cast<T*>(m.get()))
                return t;
        return nullptr;
    }

private:
    struct Handle {
        quint64 generation;
    };
    void refreshPresenceLocked();
    void unplugLocked(qint64 returnAfterMs, QStringList* removedPaths);
    bool handleValidLocked(HidHandle h) const;

    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<VirtualModule>> m_modules;
    VirtualIdentity* m_identity = nullptr;
    unsigned short m_vid = 0x284E;
    unsigned short m_pid = 0x8E00;
    QList<Interface> m_interfaces;
    Faults m_faults;
    qint64 m_returnAtMs = -1;
    quint64 m_generation = 1;
    std::vector<std::unique_ptr<Handle>> m_handles;
    std::deque<VirtualReply> m_pending;
    VirtualReply m_lastReply;
    bool m_hasLastReply = false;
    quint64 m_replyCount = 0;
    quint64 m_writeCount = 0;
    quint32 m_linkMode = 1;
    QVector<VirtualCommand> m_log;
    int m_refusedReports = 0;
    std::function<void(const QString&)> m_removalListener;
    QStringList m_pendingRemovals;
};
