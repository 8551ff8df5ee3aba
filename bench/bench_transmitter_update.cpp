// A transmitter update of a 256 KiB internal and a 1 MiB external image
// against the virtual transmitter in real time (device processing times set to
// zero), compared with the floor the mandated link pacing and sleeps impose.
#include "data/DataManager.h"
#include "device/USBManager.h"
#include "platform/Clock.h"
#include "update/SendorUpdateThread.h"
#include "virtualtx/VirtualFlash.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Milliseconds the procedure must spend whatever the device does: 11 ms per
// send (1 ms before, 10 ms after the write) and every sleep of the steps.
qint64 floorMs(qint64 internal, qint64 external) {
    const qint64 send = 11;
    const qint64 blocks = (internal + 255) / 256;
    const qint64 extBlocks = (external + 255) / 256;
    const qint64 sectors = (external + 0xFFFF) / 0x10000;
    qint64 ms = 0;
    ms += send;                  // update mode
    ms += 35 + send + 5000 + 10; // erase: settle, request, 5 s wait, done
    ms += blocks * send + 10;    // internal blocks
    ms += 10 + send;             // CRC-16
    ms += sectors * send;        // external erase
    ms += 10 + extBlocks * send; // external blocks
    ms += 10 + send + 2000;      // CRC-32 with its 2 s wait
    ms += send;                  // reset
    return ms;
}

// The operating system's overshoot of the link's per-send sleeps (1 ms and
// 10 ms) on this machine right now, in milliseconds per send.
double sleepOvershootMs(int pairs) {
    Clock* clock = Clock::instance();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < pairs; ++i) {
        clock->sleepMs(1);
        clock->sleepMs(10);
    }
    return (t.nsecsElapsed() / 1e6 - 11.0 * pairs) / pairs;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int internalSize = 256 * 1024;
    const int externalSize = 1024 * 1024;

    VirtualTransmitter vt;
    VirtualFlash* flash = vt.module<VirtualFlash>();
    flash->eraseMs = flash->sectorEraseMs = flash->writeMs = flash->crc16Ms = flash->crc32MsPerMiB = 0;
    HidTransport::setInstance(&vt);
    USBManager* usb = USBManager::getInstance();
    usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));

    QTemporaryDir dir;
    DataManager::instance()->fileDirectory = dir.path() + QLatin1Char('/');
    QByteArray internal(internalSize, '\0'), external(externalSize, '\0');
    for (int i = 0; i < externalSize; ++i) {
        if (i < internalSize)
            internal[i] = static_cast<char>(i * 7);
        external[i] = static_cast<char>(i * 13 + 1);
    }
    for (const auto& [name, bytes] :
         {std::pair<QString, QByteArray>{"int.bin", internal}, {"ext.bin", external}}) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    const double overshootBefore = sleepOvershootMs(300);
    QElapsedTimer construct;
    construct.start();
    SendorUpdateThread worker(QStringLiteral("int.bin"), QStringLiteral("ext.bin"));
    const qint64 constructMs = construct.elapsed();
    bool ok = false;
    QObject::connect(&worker, &SendorUpdateThread::sendCusse, [&](const QString&) { ok = true; });
    QElapsedTimer run;
    run.start();
    worker.start();
    worker.wait();
    const qint64 wall = run.elapsed();
    const double overshoot = (overshootBefore + sleepOvershootMs(300)) / 2;
    const qint64 floor = floorMs(internalSize, externalSize);
    const bool exact =
        flash->internalFlash == internal && flash->externalFlash.left(externalSize) == external;
    printf("transmitter update, %d + %d bytes, device times 0\n", internalSize, externalSize);
    printf("  constructor (reads files, 300 ms settle): %lld ms\n", static_cast<long long>(constructMs));
    printf("  run(): %lld ms, outcome %s, flash %s\n", static_cast<long long>(wall),
           ok ? "success" : "FAILED", exact ? "exact" : "WRONG");
    const qint64 sends =
        5 + (internalSize + 255) / 256 + (externalSize + 255) / 256 + (externalSize + 0xFFFF) / 0x10000;
    printf("  floor %lld ms (%lld sends x 11 ms + %lld ms of sleeps); ratio %.4f; target <= 1.05 %s\n",
           static_cast<long long>(floor), static_cast<long long>(sends),
           static_cast<long long>(floor - sends * 11), double(wall) / double(floor),
           double(wall) <= 1.05 * double(floor) ? "met" : "MISSED");
    printf(
        "  sleep overshoot of this machine: %.3f ms per send (1 ms + 10 ms sleeps); floor + overshoot = %.0f "
        "ms; time spent by the code itself: %.0f ms (%.3f ms per send)\n",
        overshoot, floor + sends * overshoot, wall - floor - sends * overshoot,
        (wall - floor - sends * overshoot) / sends);
    usb->closeDevice();
    HidTransport::setInstance(nullptr);
    return ok && exact ? 0 : 1;
}
