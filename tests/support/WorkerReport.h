#pragma once

#include "model/InputStartThread.h"

#include <QList>
#include <QSignalSpy>
#include <QStringList>

#include <climits>
#include <memory>
#include <type_traits>

// What a worker thread reported, each kind of signal in order.
struct WorkerReport {
    QStringList errors;
    QStringList successes;
    QStringList questions;
    QList<int> progress;
    int messages() const { return errors.size() + successes.size() + questions.size(); }

    // The text argument of every recorded signal.
    static QStringList texts(const QSignalSpy& spy) {
        QStringList out;
        for (const QList<QVariant>& a : spy)
            out << a.at(0).toString();
        return out;
    }
};

// Runs a worker to its end; the signals are recorded in the worker's thread
// and read after it has finished. A worker still running after waitMs gives
// an empty report.
template <class Worker> WorkerReport runWorker(Worker& worker, unsigned long waitMs = ULONG_MAX) {
    QSignalSpy progress(&worker, &Worker::sendProgress);
    QSignalSpy errors(&worker, &Worker::sendError);
    QSignalSpy successes(&worker, &Worker::sendCusse);
    std::unique_ptr<QSignalSpy> questions;
    if constexpr (std::is_same_v<Worker, InputStartThread>)
        questions = std::make_unique<QSignalSpy>(&worker, &InputStartThread::differentType);
    worker.start();
    WorkerReport r;
    if (!worker.wait(waitMs))
        return r;
    for (const QList<QVariant>& a : progress)
        r.progress << a.at(0).toInt();
    r.errors = WorkerReport::texts(errors);
    r.successes = WorkerReport::texts(successes);
    if (questions)
        r.questions = WorkerReport::texts(*questions);
    return r;
}
