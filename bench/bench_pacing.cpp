// The link's pacing against a plain C program doing exactly the same sleeps,
// side by side in one run: a transmitter update (64 KiB + 256 KiB) and an
// export of 20 models against the virtual transmitter in real time (device
// processing times 0), idle and with two busy processes on the machine.
// Every sleep the procedure asks the clock for is recorded and replayed by
// pacing_reference with relative clock_nanosleep; CPU is the whole process
// (every thread), from getrusage.
//
// Each case runs --rounds times (default 3), project and reference
// alternating, and the ratio is taken over the summed wall times.
//
//   bench_pacing [--load-only | --idle-only] [--rounds N]
#include "data/DataManager.h"
#include "device/HidTransport.h"
#include "device/USBManager.h"
#include "model/OutputThread.h"
#include "platform/Clock.h"
#include "platform/SystemClock.h"
#include "update/SendorUpdateThread.h"
#include "virtualtx/VirtualFlash.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualModelMemory.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Discards every log message, so output from the workers adds no time of its own to the runs.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The system clock, with every sleep written down.
class RecordingClock : public Clock {
public:
    qint64 nowMs() const override { return m_system.nowMs(); }
    // This can be called from a worker's thread, so the append is locked. Requests of zero or less
    // still reach the system clock but are not recorded, so they are never replayed.
    void sleepMs(qint64 ms) override {
        if (ms > 0) {
            QMutexLocker lock(&m_mutex);
            m_sleeps.append(ms);
        }
        m_system.sleepMs(ms);
    }
    // Swapping hands back every sleep since the last take and leaves the list empty for the next
    // run.
    QVector<qint64> take() {
        QMutexLocker lock(&m_mutex);
        QVector<qint64> s;
        s.swap(m_sleeps);
        return s;
    }

private:
    SystemClock m_system;
    QMutex m_mutex;
    QVector<qint64> m_sleeps;
};

double processCpuMs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // User and system time of all threads together, converted to ms; for example, 1 s + 500000 µs
    // gives 1500 ms.
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    bool ok = false;
};

struct Reference {
    double wallMs = 0;
    double cpuMs = 0;
};

// The sleeps go to the reference program's stdin one per line, and closing the write channel ends
// its input.
Reference replay(const QVector<qint64>& sleeps) {
    QProcess p;
    p.start(QStringLiteral(KORVEX_BINARY_DIR "/bench/pacing_reference"), QStringList());
    QByteArray input;
    for (qint64 s : sleeps)
        input += QByteArray::number(s) + '\n';
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    // Three space-separated fields are expected, with wall ms second and CPU ms third. Any other
    // reply leaves both at 0.
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    Reference r;
    if (parts.size() == 3) {
        r.wallMs = parts[1].toDouble();
        r.cpuMs = parts[2].toDouble();
    }
    return r;
}

// Construction by makeWorker falls inside the timed span. A run counts as ok only if sendCusse is
// emitted before wait() returns.
template <typename Worker, typename Setup>
Run runWorker(Setup makeWorker) {
    Run r;
    const double cpu0 = processCpuMs();
    QElapsedTimer t;
    t.start();
    Worker* worker = makeWorker();
    // With no context object, Qt calls the lambda in the emitting thread. wait() returns only
    // after that thread has finished, so r is complete when read.
    QObject::connect(worker, &Worker::sendCusse, [&](const QString&) { r.ok = true; });
    worker->start();
    worker->wait();
    r.wallMs = t.nsecsElapsed() / 1e6;
    r.cpuMs = processCpuMs() - cpu0;
    delete worker;
    return r;
}

Run transmitterUpdate(VirtualTransmitter& vt, const QString& dir) {
    VirtualFlash* flash = vt.module<VirtualFlash>();
    // All simulated flash times are zero, so the run's wall time is left to the link's pacing and
    // the work itself.
    flash->eraseMs = flash->sectorEraseMs = flash->writeMs = flash->crc16Ms = flash->crc32MsPerMiB = 0;
    flash->resetReturnMs = 0;
    USBManager* usb = USBManager::getInstance();
    usb->closeDevice();
    usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));
    DataManager::instance()->fileDirectory = dir + QLatin1Char('/');
    QByteArray internal(64 * 1024, '\0'), external(256 * 1024, '\0');
    // The two images use different byte patterns, so a swapped or shifted image fails the
    // comparison below.
    for (int i = 0; i < external.size(); ++i) {
        if (i < internal.size())
            internal[i] = static_cast<char>(i * 7);
        external[i] = static_cast<char>(i * 13 + 1);
    }
    for (const auto& [name, bytes] :
         {std::pair<QString, QByteArray>{"int.bin", internal}, {"ext.bin", external}}) {
        QFile f(dir + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    Run r = runWorker<SendorUpdateThread>(
        [] { return new SendorUpdateThread(QStringLiteral("int.bin"), QStringLiteral("ext.bin")); });
    // The external flash is compared only over the image's length, because the flash can hold more
    // than was written.
    r.ok = r.ok && flash->internalFlash == internal && flash->externalFlash.left(external.size()) == external;
    return r;
}

Run exportModels(VirtualTransmitter& vt, const QString& dir) {
    constexpr int Models = 20;
    vt.identity()->receiverPresent = false;
    vt.module<VirtualModelMemory>()->configure(Models, 4096, 1024);
    USBManager* usb = USBManager::getInstance();
    usb->closeDevice();
    usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));
    DataManager* dm = DataManager::instance();
    dm->exportList.clear();
    for (int s = 0; s < Models; ++s)
        dm->exportList.append(ModelListEntry{QStringLiteral("MODEL"), s, 1, QByteArray("MODEL")});
    const QString path = dir + QStringLiteral("/bench.kvdll");
    Run r = runWorker<OutputThread>([&] { return new OutputThread(path); });
    // The expected size is the model data plus the system data plus a fixed 3624; for 20 models
    // that is 81920 + 1024 + 3624 = 86568 bytes.
    r.ok = r.ok && QFile(path).size() == Models * 4096 + 1024 + 3624;
    return r;
}

// Two processes that keep a core busy each until killed.
QVector<pid_t> startLoad() {
    QVector<pid_t> pids;
    for (int i = 0; i < 2; ++i) {
        // Each child spins on a volatile counter, which the compiler must keep, and never returns.
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long x = 0;
            for (;;)
                x = x + 1;
        }
        pids.append(pid);
    }
    return pids;
}

void stopLoad(const QVector<pid_t>& pids) {
    for (pid_t pid : pids) {
        // SIGKILL cannot be caught, and waitpid reaps each child so none is left behind.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void report(const char* what, const char* load, const Run& r, const Reference& ref, qsizetype sleeps) {
    // The goal is met when the project's wall time is at most 1.02 × the reference's.
    printf("%-28s %-5s project %9.0f ms wall %7.0f ms CPU (%5.2f %% of a core) | reference %9.0f ms wall "
           "%5.0f ms CPU | %lld sleeps | wall ratio %.4f %s | %s\n",
           what, load, r.wallMs, r.cpuMs, 100.0 * r.cpuMs / r.wallMs, ref.wallMs, ref.cpuMs,
           static_cast<long long>(sleeps), r.wallMs / ref.wallMs,
           r.wallMs <= 1.02 * ref.wallMs ? "(<= 1.02 met)" : "(> 1.02)", r.ok ? "ok" : "FAILED");
    // Flushing shows each line as soon as its run ends, even when stdout is not a terminal.
    fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QStringList args = app.arguments();
    // The idle case runs before the loaded one. Passing both flags leaves no case to run, and the
    // exit status is 0.
    QVector<bool> loads;
    if (!args.contains(QStringLiteral("--load-only")))
        loads.append(false);
    if (!args.contains(QStringLiteral("--idle-only")))
        loads.append(true);

    RecordingClock clock;
    // Every Clock sleep from the workers now goes through the recorder. It is reset to null before
    // clock goes out of scope.
    Clock::setInstance(&clock);
    VirtualTransmitter vt;
    HidTransport::setInstance(&vt);
    QTemporaryDir dir;
    bool allOk = true;
    const int roundsAt = args.indexOf(QStringLiteral("--rounds"));
    // Defaults to 3 rounds; any value below 1 is raised to 1.
    const int rounds = roundsAt >= 0 && roundsAt + 1 < args.size() ? qMax(1, args[roundsAt + 1].toInt()) : 3;
    for (bool loaded : loads) {
        // The two busy processes run through both cases and are stopped only after the second one.
        const QVector<pid_t> load = loaded ? startLoad() : QVector<pid_t>();
        const char* label = loaded ? "load" : "idle";
        for (int which = 0; which < 2; ++which) {
            const char* name = which == 0 ? "transmitter update 64+256K" : "export of 20 models";
            Run sum;
            Reference refSum;
            qsizetype count = 0;
            sum.ok = true;
            for (int r = 0; r < rounds; ++r) {
                // This first take drops sleeps recorded before the run, so only the run's own
                // sleeps are replayed.
                clock.take();
                const Run one = which == 0 ? transmitterUpdate(vt, dir.path()) : exportModels(vt, dir.path());
                const QVector<qint64> sleeps = clock.take();
                const Reference ref = replay(sleeps);
                report(name, label, one, ref, sleeps.size());
                sum.wallMs += one.wallMs;
                sum.cpuMs += one.cpuMs;
                sum.ok = sum.ok && one.ok;
                refSum.wallMs += ref.wallMs;
                refSum.cpuMs += ref.cpuMs;
                // count holds the last round's sleep count, not a total, and the summed line
                // reports that count.
                count = sleeps.size();
            }
            printf("  summed over %d rounds:\n", rounds);
            // The summed ratio is the project's total wall time over the reference's total, not a
            // mean of the per-round ratios.
            report(name, label, sum, refSum, count);
            allOk = allOk && sum.ok;
        }
        stopLoad(load);
    }
    USBManager::getInstance()->closeDevice();
    HidTransport::setInstance(nullptr);
    // The global instances are cleared before vt and clock are destroyed at the end of main.
    Clock::setInstance(nullptr);
    return allOk ? 0 : 1;
}
