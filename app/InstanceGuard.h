#pragma once

#include <QSharedMemory>
#include <QString>

// The single-instance guard: a named shared-memory segment that only one
// running program can create. The process's held guard is reachable from
// anywhere so that a restart can let go of it before the new instance
// starts (otherwise the newcomer would find it and leave at once).
class InstanceGuard {
public:
    InstanceGuard() = default;
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // False when another process holds the key.
    bool acquire(const QString& key);
    void release();
    bool isHeld() const { return m_memory.isAttached(); }
    QString key() const { return m_memory.key(); }

    // The guard this process holds (nullptr when none).
    static InstanceGuard* held();
    static void releaseHeld();

private:
    QSharedMemory m_memory;
};
