#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>

// Runs one blocking call (a web service request) on a thread of its own and
// hands its result to `done` on the thread of `context` (the interface
// thread for a window). When `context` is gone by then, the result is
// dropped. The thread object deletes itself once the call has returned.
namespace BackgroundCall {

template <typename R>
QThread* run(QObject* context, std::function<R()> work, std::function<void(R)> done) {
    auto result = std::make_shared<R>();
    QThread* thread = QThread::create([work, result] { *result = work(); });
    QObject::connect(thread, &QThread::finished, context, [done, result] { done(*result); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

} // namespace BackgroundCall
