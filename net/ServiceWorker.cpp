#include "net/ServiceWorker.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

namespace {
QMutex g_mutex;
QThread* g_thread = nullptr;
QObject* g_context = nullptr;

void stopWorker() {
    QMutexLocker lock(&g_mutex);
    if (!g_thread)
        return;
    g_thread->quit();
    g_thread->wait();
    delete g_context; // its thread has ended: safe from here
    delete g_thread;
    g_context = nullptr;
    g_thread = nullptr;
}

QObject* context() {
    QMutexLocker lock(&g_mutex);
    if (!g_thread) {
        g_thread = new QThread;
        g_thread->setObjectName(QStringLiteral("after-sales worker"));
        g_context = new QObject;
        g_context->moveToThread(g_thread);
        g_thread->start();
        // Ended before the application object goes, which would leave the
        // thread running into the destruction of statics.
        qAddPostRoutine(stopWorker);
    }
    return g_context;
}
} // namespace

void ServiceWorker::post(std::function<void()> job) {
    QMetaObject::invokeMethod(context(), std::move(job), Qt::QueuedConnection);
}

void ServiceWorker::drain() {
    QSemaphore done;
    post([&done] { done.release(); });
    done.acquire();
}
