#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

// One process-wide thread for the after-sales server work (database, table
// service, uploads, mail): the pages stay responsive while a request runs,
// and jobs run one after the other, so two pages never use the database
// connection at the same time and it always lives on the same thread.
class ServiceWorker {
public:
    // Runs `job` on the worker thread, then `done` with its result on the
    // application's thread, where the receiver (a page) lives; `done` is
    // dropped when the receiver is gone by then. The check runs on that
    // thread, so the receiver cannot go between the check and the call.
    template <typename T>
    static void run(QObject* receiver, std::function<T()> job, std::function<void(T)> done) {
        QPointer<QObject> target(receiver);
        post([target, job, done] {
            T result = job();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target, done, result] {
                    if (target)
                        done(result);
                },
                Qt::QueuedConnection);
        });
    }

    // Queues a job on the worker thread.
    static void post(std::function<void()> job);
    // Blocks until every job queued so far has ended (tests, shutdown).
    static void drain();
};
