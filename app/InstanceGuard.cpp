#include "app/InstanceGuard.h"

#include <QDebug>

namespace {
InstanceGuard* g_held = nullptr;
}

InstanceGuard::~InstanceGuard() { release(); }

bool InstanceGuard::acquire(const QString& key) {
    release();
    m_memory.setKey(key);
#ifndef _WIN32
    // System V segments outlive a crashed process; attaching and detaching
    // drops a stale one, while a running instance keeps its own alive.
    if (m_memory.attach())
        m_memory.detach();
#endif
    if (!m_memory.create(1024, QSharedMemory::ReadWrite))
        return false;
    g_held = this;
    return true;
}

void InstanceGuard::release() {
    if (m_memory.isAttached()) {
        m_memory.detach();
        qDebug() << "instance guard released";
    }
    if (g_held == this)
        g_held = nullptr;
}

InstanceGuard* InstanceGuard::held() { return g_held; }

void InstanceGuard::releaseHeld() {
    if (g_held)
        g_held->release();
}
