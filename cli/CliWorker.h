#pragma once

#include "model/InputStartThread.h"

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <type_traits>

// Runs one of the application's worker threads to its end for a command.
class CliWorker {
public:
    struct Outcome {
        bool ok = false;
        bool asked = false; // the import check asked a question instead (differentType)
        QString message;
    };

    // The worker's signals arrive queued in a local event loop; progress,
    // when given, sees every progress value.
    template <class Worker>
    static Outcome run(Worker* worker, const std::function<void(int)>& progress = nullptr) {
        Outcome out;
        QEventLoop loop;
        QObject::connect(worker, &Worker::sendError, &loop, [&](const QString& m) {
            out.ok = false;
            out.message = m;
        });
        QObject::connect(worker, &Worker::sendCusse, &loop, [&](const QString& m) {
            out.ok = true;
            out.message = m;
        });
        if constexpr (std::is_same_v<Worker, InputStartThread>)
            QObject::connect(worker, &InputStartThread::differentType, &loop, [&](const QString& q) {
                out.asked = true;
                out.message = q;
            });
        if (progress)
            QObject::connect(worker, &Worker::sendProgress, &loop, progress);
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        worker->wait();
        return out;
    }
};
