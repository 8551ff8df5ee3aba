#pragma once

#include "data/DataManager.h"
#include "device/HidTransport.h"
#include "device/USBManager.h"
#include "model/InputStartThread.h"
#include "model/ModelFile.h"
#include "platform/SimulatedClock.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualModelMemory.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QObject>
#include <QStringList>
#include <QThread>


// A virtual transmitter on the link, simulated time, a fresh store.
class ModelTestRig {
public:
    ModelTestRig() {
        Clock::setInstance(&clock);
        DataManager::instance()->reset();
        attach(vt);
    }
    ~ModelTestRig() {
        USBManager::getInstance()->closeDevice();
        HidTransport::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }
    ModelTestRig(const ModelTestRig&) = delete;
    ModelTestRig& operator=(const ModelTestRig&) = delete;

    // Puts a transmitter on the link (receiver off) and opens it.
    static void attach(VirtualTransmitter& tx) {
        tx.identity()->receiverPresent = false;
        HidTransport::setInstance(&tx);
        USBManager* usb = USBManager::getInstance();
        usb->closeDevice();
        usb->openDevice(QStringLiteral("284E"), QString::number(tx.productId(), 16).toUpper());
        usb->replyCmd = 0;
        DataManager::instance()->currentDeviceProductId = tx.productId();
    }
    static VirtualModelMemory* memory(VirtualTransmitter& tx) { return tx.module<VirtualModelMemory>(); }
    VirtualModelMemory* memory() { return memory(vt); }

    // Commands of the log with this code (and, when given, arg1).
    static QVector<VirtualCommand> sent(const VirtualTransmitter& tx, quint32 cmd, qint64 arg1 = -1) {
        QVector<VirtualCommand> out;
        for (const VirtualCommand& c : tx.commandLog())
            if (c.cmd == cmd && (arg1 < 0 || c.arg1 == quint32(arg1)))
                out.append(c);
        return out;
    }

    SimulatedClock clock;
    VirtualTransmitter vt;
};

// What a worker reported, in order.
struct WorkerReport {
    QStringList errors;
    QStringList successes;
    QStringList questions;
    QList<int> progress;
    int messages() const { return errors.size() + successes.size() + questions.size(); }
};

template <class Worker> void connectQuestion(Worker&, WorkerReport&) {}
inline void connectQuestion(InputStartThread& worker, WorkerReport& r) {
    QObject::connect(&worker, &InputStartThread::differentType, [&r](const QString& q) { r.questions << q; });
}

// Runs a worker to its end; the signals are recorded in the worker's thread
// and read after it has finished.
template <class Worker> WorkerReport runWorker(Worker& worker) {
    WorkerReport r;
    QObject::connect(&worker, &Worker::sendError, [&](const QString& m) { r.errors << m; });
    QObject::connect(&worker, &Worker::sendCusse, [&](const QString& m) { r.successes << m; });
    QObject::connect(&worker, &Worker::sendProgress, [&](int p) { r.progress << p; });
    connectQuestion(worker, r);
    worker.start();
    worker.wait();
    return r;
}
