// Export of 100 models of 4 KiB (and 1 KiB of system data) from the virtual
// transmitter in real time, against the floor set by the link's pacing: every
// send sleeps 1 ms before and 10 ms after the write, and every data request
// is followed by a 10 ms sleep.
#include "data/DataManager.h"
#include "device/HidTransport.h"
#include "device/USBManager.h"
#include "model/OutputThread.h"
#include "platform/Clock.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualModelMemory.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int Models = 100;
constexpr int ModelLength = 4096;
constexpr int SystemLength = 1024;
constexpr double SendMs = 11;    // 1 ms before and 10 ms after each write
constexpr double RequestMs = 10; // after each data request

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

int sends() { return 3 + 2 * Models + Models * ((ModelLength + 255) / 256) + (SystemLength + 255) / 256; }
int requests() { return Models * ((ModelLength + 255) / 256) + (SystemLength + 255) / 256; }

// The same sleeps, back to back, on this machine's clock: what the pacing
// really costs here (the operating system wakes a sleeper late).
double replayedSleepsMs() {
    Clock* clock = Clock::instance();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < sends(); ++i) {
        clock->sleepMs(1);
        clock->sleepMs(10);
    }
    for (int i = 0; i < requests(); ++i)
        clock->sleepMs(10);
    return timer.nsecsElapsed() / 1e6;
}

// One exchange per step without data (state, mode, layout), one name query
// and one synchronisation per model, one request per 256-byte chunk.
double floorMs() {
    const int chunks = Models * ((ModelLength + 255) / 256) + (SystemLength + 255) / 256;
    return SendMs * (3 + 2 * Models) + (SendMs + RequestMs) * chunks;
}

void BM_ExportHundredModels(benchmark::State& state) {
    qInstallMessageHandler(quiet);
    VirtualTransmitter vt;
    vt.identity()->receiverPresent = false;
    vt.module<VirtualModelMemory>()->configure(Models, ModelLength, SystemLength);
    HidTransport::setInstance(&vt);
    USBManager* usb = USBManager::getInstance();
    usb->closeDevice();
    usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));
    DataManager* dm = DataManager::instance();
    dm->exportList.clear();
    for (int s = 0; s < Models; ++s)
        dm->exportList.append(ModelListEntry{QStringLiteral("MODEL"), s, 1, QByteArray("MODEL")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.kvdll"));
    bool ok = true;
    double elapsedMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        OutputThread worker(path);
        QObject::connect(&worker, &OutputThread::sendError, [&](const QString&) { ok = false; });
        worker.start();
        worker.wait();
        elapsedMs = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(elapsedMs / 1e3);
    }
    if (!ok || QFile(path).size() != Models * ModelLength + SystemLength + 3624)
        state.SkipWithError("export failed");
    const double replayed = replayedSleepsMs();
    state.counters["floor_ms"] = floorMs();
    state.counters["ratio_to_floor"] = elapsedMs / floorMs(); // target <= 1.05
    state.counters["slept_floor_ms"] = replayed;
    state.counters["ratio_to_slept_floor"] = elapsedMs / replayed;
    usb->closeDevice();
    HidTransport::setInstance(nullptr);
    qInstallMessageHandler(nullptr);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_ExportHundredModels", BM_ExportHundredModels)
        ->Iterations(1)
        ->UseManualTime()
        ->MeasureProcessCPUTime() // the export runs in its worker thread
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
