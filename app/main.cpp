#include "app/DebugOutput.h"
#include "app/StartupSequence.h"
#include "data/DataManager.h"
#include "device/HidTransport.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QApplication>
#include <QDebug>
#include <QTranslator>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    DebugOutput::installIfRequested(argc);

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
    }

    StartupSequence startup;
    const StartupSequence::Result r = startup.run();
    if (r.alreadyRunning) {
        app.quit();
        return -1;
    }

    QTranslator translator;
    if (DataManager::instance()->english && translator.load(QStringLiteral(":/en.qm")))
        app.installTranslator(&translator);

    qDebug() << "start running : " << r.useSecondaryServer;
    // The login dialog and the start-up form take over from here once they exist.
    qDebug() << "login needed:" << r.loginNeeded << "user:" << r.user;
    HidTransport::setInstance(nullptr);
    return 0;
}
