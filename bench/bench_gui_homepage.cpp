// The home page in real time.
//  1. Plug to page: the virtual transmitter is plugged in at 20 phases of the
//     500 ms poll; the time until the device button shows "联机设备设置",
//     against the poll interval.
//  2. Idle: no transmitter for N seconds (default 60): a bare widget, then
//     the home page with a three-picture slide show and the poll asking the
//     HID library, side by side in one run; CPU time as a share of one core
//     (goal for the page: at most 0.2 %).
#include "data/DataManager.h"
#include "data/ProductIdLists.h"
#include "device/HidTransport.h"
#include "device/LinkBusyState.h"
#include "platform/DeviceRemovalMonitor.h"
#include "platform/Platform.h"
#include "platform/ProcessFigures.h"
#include "ui/GuiLook.h"
#include "ui/QHomeWidgetForm.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Runs the event loop until `done` (tested every millisecond) or timeoutMs.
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

// CPU share of one core while the event loop idles for `seconds`.
double idleShare(int seconds) {
    QEventLoop loop;
    QElapsedTimer wall;
    const qint64 cpu0 = ProcessFigures::cpuTimeMs();
    wall.start();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return double(ProcessFigures::cpuTimeMs() - cpu0) / double(wall.elapsed());
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    GuiLook::apply(app);
    const int idleSeconds = argc > 1 ? atoi(argv[1]) : 60;
    const int plugs = 20;

    QTemporaryDir root;
    Platform::setDocumentsOverride(root.path());
    DataManager* dm = DataManager::instance();
    dm->initDirectories(false);
    dm->networkWarningPending = false;
    ProductIdLists::readList(QStringLiteral(KORVEX_SOURCE_DIR "/refserver/data/files/catalogue/Product_ID_List._Sendor.csv"),
                             ProductIdLists::TransmitterFields, &dm->transmitterIdList);
    for (int i = 1; i <= 3; ++i) {
        QImage picture(1016, 522, QImage::Format_RGB32);
        picture.fill(QColor(20 * i, 40, 90));
        const QString file = QStringLiteral("slide%1.png").arg(i);
        picture.save(dm->systemDirectory + file);
        dm->mainPictures << PictureEntry{QStringLiteral("slide %1").arg(i), QString(), QString(), file};
    }

    std::vector<double> shown;
    {
        VirtualTransmitter vt;
        vt.unplug();
        vt.setRemovalListener(&DeviceRemovalMonitor::reportRemovalToAll);
        HidTransport::setInstance(&vt);
        QHomeWidgetForm home;
        home.resize(1016, 522);
        home.show();
        auto* device = home.findChild<QToolButton*>(QStringLiteral("deviceBtn"));
        const QString attachedText = QHomeWidgetForm::tr("联机设备设置");
        QElapsedTimer t;
        bool seen = false;
        // Connected after the page's own slot: the button has its text when this runs.
        QObject::connect(home.hotPlug(), &DeviceHotPlug::deviceArrived, [&] {
            if (device->text() == attachedText) {
                shown.push_back(t.nsecsElapsed() / 1e6);
                seen = true;
            }
        });
        // The "cable disconnected" notice of each unplug is closed at once.
        QTimer dismiss;
        QObject::connect(&dismiss, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        dismiss.start(20);
        for (int i = 0; i < plugs; ++i) {
            waitFor([] { return false; }, 137 + i * 25); // spread over the poll's phase
            seen = false;
            t.start();
            vt.plugIn();
            if (!waitFor([&] { return seen; }, 5000)) {
                fprintf(stderr, "plug %d: the page did not show the transmitter\n", i + 1);
                return 1;
            }
            waitFor([] { return !LinkBusyState::instance()->isBusy(); }, 10000);
            vt.unplug();
            waitFor([&] { return !home.deviceAttached; }, 5000);
        }
        vt.setRemovalListener(nullptr);
        HidTransport::setInstance(nullptr);
    }
    std::sort(shown.begin(), shown.end());
    const double poll = DeviceHotPlug::PollIntervalMs;
    printf("plug to home page showing the transmitter, %d plugs, poll %d ms\n", plugs, DeviceHotPlug::PollIntervalMs);
    printf("  median %.1f ms (%.2f of the poll)  worst %.1f ms (%.2f)\n", shown[shown.size() / 2],
           shown[shown.size() / 2] / poll, shown.back(), shown.back() / poll);

    double bare = 0, page = 0;
    {
        QWidget w;
        w.resize(1016, 522);
        w.show();
        bare = idleShare(idleSeconds);
    }
    {
        QHomeWidgetForm home; // the HID library now, with no transmitter attached
        home.resize(1016, 522);
        home.show();
        page = idleShare(idleSeconds);
    }
    printf("idle, no transmitter, %d s each\n", idleSeconds);
    printf("  bare widget: %.3f %% of one core\n", bare * 100);
    printf("  home page:   %.3f %% of one core (goal <= 0.2 %%: %s), %.3f %% above the bare widget\n", page * 100,
           page <= 0.002 ? "met" : "MISSED", (page - bare) * 100);
    return 0;
}
