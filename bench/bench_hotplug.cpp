// Hot-plug in real time against the virtual transmitter.
//  1. Plug to arrival: the transmitter is plugged in at 20 different phases
//     of the 500 ms poll; the time until the arrival is reported (link open,
//     model recorded), and until the identity query has ended, compared with
//     the poll interval.
//  2. Idle: no transmitter for N seconds (default 60) with the poll running,
//     once against the virtual transmitter and once against the real HID
//     library; process CPU time as a share of one core (goal <= 0.2 %).
#include "data/DataManager.h"
#include "data/ProductIdLists.h"
#include "device/DeviceHotPlug.h"
#include "device/HidTransport.h"
#include "platform/DeviceRemovalMonitor.h"
#include "platform/ProcessFigures.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Runs the event loop until `done` (tested every millisecond) or timeoutMs; false on time-out.
template <class F> bool waitFor(F done, int timeoutMs) {
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start(1);
    if (!done())
        loop.exec();
    return done();
}

double idleShare(int seconds) {
    DeviceHotPlug hot;
    hot.start();
    QEventLoop loop;
    const qint64 cpu0 = ProcessFigures::cpuTimeMs();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return double(ProcessFigures::cpuTimeMs() - cpu0) / double(wall.elapsed());
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int idleSeconds = argc > 1 ? atoi(argv[1]) : 60;
    const int plugs = 20;

    DataManager* dm = DataManager::instance();
    ProductIdLists::readList(QStringLiteral(KORVEX_SOURCE_DIR "/refserver/data/files/catalogue/Product_ID_List._Sendor.csv"),
                             ProductIdLists::TransmitterFields, &dm->transmitterIdList);
    VirtualTransmitter vt;
    vt.unplug();
    HidTransport::setInstance(&vt);
    vt.setRemovalListener(&DeviceRemovalMonitor::reportRemovalToAll);

    std::vector<double> arrival, identity;
    {
        DeviceHotPlug hot;
        QElapsedTimer t;
        bool arrived = false, queried = false;
        QObject::connect(&hot, &DeviceHotPlug::deviceArrived, [&] {
            arrival.push_back(t.nsecsElapsed() / 1e6);
            arrived = true;
        });
        QObject::connect(&hot, &DeviceHotPlug::identityQueryFinished, [&](bool ok) {
            if (ok)
                identity.push_back(t.nsecsElapsed() / 1e6);
            queried = true;
        });
        hot.start();
        for (int i = 0; i < plugs; ++i) {
            // Spread the plug over the poll's phase.
            waitFor([] { return false; }, 137 + i * 25);
            arrived = queried = false;
            t.start();
            vt.plugIn();
            if (!waitFor([&] { return arrived && queried; }, 10000)) {
                fprintf(stderr, "plug %d: transmitter not found\n", i + 1);
                return 1;
            }
            vt.unplug();
            waitFor([&] { return !hot.deviceAttached(); }, 5000);
        }
    }
    std::sort(arrival.begin(), arrival.end());
    std::sort(identity.begin(), identity.end());
    const auto median = [](const std::vector<double>& v) { return v.empty() ? 0.0 : v[v.size() / 2]; };
    const double poll = DeviceHotPlug::PollIntervalMs;
    printf("plug to arrival, %d plugs, poll %d ms\n", plugs, DeviceHotPlug::PollIntervalMs);
    printf("  arrival:  median %.1f ms (%.2f of the poll)  worst %.1f ms (%.2f)\n", median(arrival),
           median(arrival) / poll, arrival.back(), arrival.back() / poll);
    if (!identity.empty())
        printf("  identity: median %.1f ms  worst %.1f ms (%zu queries)\n", median(identity), identity.back(),
               identity.size());

    const double shareVirtual = idleShare(idleSeconds);
    HidTransport::setInstance(nullptr);
    const double shareHidapi = idleShare(idleSeconds);
    printf("idle, no transmitter, %d s each\n", idleSeconds);
    printf("  virtual transmitter: %.3f %% of one core\n", shareVirtual * 100);
    printf("  HID library:         %.3f %% of one core (goal <= 0.2 %%: %s)\n", shareHidapi * 100,
           shareHidapi <= 0.002 ? "met" : "MISSED");
    return 0;
}
