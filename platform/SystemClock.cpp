#include "platform/SystemClock.h"

#include <QThread>

SystemClock::SystemClock() { m_timer.start(); }

qint64 SystemClock::nowMs() const { return m_timer.elapsed(); }

void SystemClock::sleepMs(qint64 ms) {
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}
