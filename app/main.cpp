#include "app/DebugOutput.h"
#include "app/StartupSequence.h"
#include "data/ContentCatalogues.h"
#include "data/DataManager.h"
#include "data/DeviceCatalogue.h"
#include "data/ProductIdLists.h"
#include "device/HidTransport.h"
#include "platform/DeviceRemovalMonitor.h"
#include "platform/ProcessFigures.h"
#include "ui/GuiLook.h"
#include "ui/MainWidget.h"
#include "ui/ScreenshotRenderer.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QApplication>
#include <QDebug>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

#include <memory>

namespace {
// "--screenshot-dir DIR": render every window into DIR and end.
QString optionValue(int argc, char* argv[], const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return QString();
}

// "--measure-ms N": once the first window is shown, print the peak memory
// and CPU time so far, stay idle for N ms, print the CPU time spent idle, end.
void armMeasurement(int idleMs) {
    QTimer::singleShot(0, [idleMs] {
        const qint64 cpuAtShow = ProcessFigures::cpuTimeMs();
        std::printf("first-window peak-rss-kb=%lld cpu-ms=%lld\n", static_cast<long long>(ProcessFigures::peakRssKb()),
                    static_cast<long long>(cpuAtShow));
        std::fflush(stdout);
        QTimer::singleShot(idleMs, [idleMs, cpuAtShow] {
            std::printf("idle wall-ms=%d cpu-ms=%lld\n", idleMs,
                        static_cast<long long>(ProcessFigures::cpuTimeMs() - cpuAtShow));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
}

// The catalogues already in the data tree (the start-up form refreshes them
// from the file server first once it exists).
void loadLocalCatalogues() {
    DataManager* dm = DataManager::instance();
    DeviceCatalogue::loadDeviceCatalogue(dm);
    ContentCatalogues::loadCatalogues(true, dm);
    ProductIdLists::loadReceiverIdList(dm);
    ProductIdLists::loadTransmitterIdList(dm);
    qDebug() << "catalogues loaded : " << dm->directDevices.size() << dm->faqEntries.size();
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString screenshotDir = optionValue(argc, argv, "--screenshot-dir");
    const QString measure = optionValue(argc, argv, "--measure-ms");
    if (screenshotDir.isEmpty() && measure.isEmpty())
        DebugOutput::installIfRequested(argc);
    GuiLook::apply(app);

    // KORVEX_SIMULATE=state.json puts a virtual transmitter on the "USB bus"
    // (demonstrations and development without hardware).
    std::unique_ptr<VirtualTransmitter> virtualTx;
    const QString simulate = qEnvironmentVariable("KORVEX_SIMULATE");
    if (!simulate.isEmpty()) {
        virtualTx = std::make_unique<VirtualTransmitter>();
        QString error;
        if (!virtualTx->loadStateFile(simulate, &error)) {
            qCritical().noquote() << error;
            return 2;
        }
        HidTransport::setInstance(virtualTx.get());
        // Its removals reach the home page as the system's would.
        virtualTx->setRemovalListener(&DeviceRemovalMonitor::reportRemovalToAll);
    }

    StartupSequence startup;
    // Screenshots and measurements run beside a working instance.
    if (!screenshotDir.isEmpty() || !measure.isEmpty())
        startup.guardKey += QStringLiteral(" tooling");
    const StartupSequence::Result r = startup.run();
    if (r.alreadyRunning) {
        app.quit();
        return -1;
    }

    QTranslator translator;
    if (DataManager::instance()->english && translator.load(QStringLiteral(":/en.qm")))
        app.installTranslator(&translator);

    qDebug() << "start running : " << r.useSecondaryServer;
    qDebug() << "login needed:" << r.loginNeeded << "user:" << r.user;
    loadLocalCatalogues();

    int code = 0;
    if (!screenshotDir.isEmpty()) {
        app.removeTranslator(&translator);
        ScreenshotRenderer renderer(screenshotDir);
        const bool ok = renderer.renderAll();
        if (!ok)
            qCritical().noquote() << renderer.errorText();
        code = ok ? 0 : 1;
    } else {
        // The login dialog and the start-up form come in front of this once
        // they exist; until then the main window opens directly.
        qDebug() << "open MainWidget directly";
        MainWidget w;
        w.setSimulated(virtualTx != nullptr);
        w.show();
        if (!measure.isEmpty())
            armMeasurement(measure.toInt());
        code = app.exec();
    }
    HidTransport::setInstance(nullptr);
    return code;
}
