#include "device/LinkBusyState.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {
// Outside the object so that a worker thread can test it without creating
// the object in the wrong thread.
std::atomic<QThread*> g_holder{nullptr};
} // namespace

LinkBusyState* LinkBusyState::instance() {
    static LinkBusyState* state = new LinkBusyState; // lives until the process ends
    return state;
}

bool LinkBusyState::hold(QThread* worker) {
    if (!worker)
        return false;
    QThread* expected = nullptr;
    if (!g_holder.compare_exchange_strong(expected, worker))
        return expected == worker;
    // Queued to this object's thread: the link is free only once the end
    // has reached it, after the worker's last exchange.
    connect(worker, &QThread::finished, this, [this, worker] { release(worker); });
    // A worker deleted without having run never sends finished().
    connect(worker, &QObject::destroyed, this, [this, worker] { release(worker); });
    emit busyChanged(true);
    return true;
}

void LinkBusyState::release(QThread* worker) {
    QThread* expected = worker;
    if (g_holder.compare_exchange_strong(expected, nullptr))
        emit busyChanged(false);
}

QThread* LinkBusyState::holder() const { return g_holder.load(); }

bool LinkBusyState::allowsCurrentThread() {
    QThread* h = g_holder.load();
    if (!h)
        return true;
    QThread* current = QThread::currentThread();
    if (h == current)
        return true;
    // In this object's thread (where the holders are deleted, so `h` is
    // alive) a holder whose run() has returned uses the link no more, even
    // though its finished() may still be on its way.
    return current == instance()->thread() && h->isFinished();
}

bool LinkBusyState::waitUntilFree(int timeoutMs) {
    if (!isBusy())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &LinkBusyState::busyChanged, &loop, [&loop](bool busy) {
        if (!busy)
            loop.quit();
    });
    timer.start(timeoutMs);
    if (isBusy())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !isBusy();
}
