#include "app/DebugOutput.h"
#include "app/InstanceMessenger.h"
#include "app/StartupSequence.h"
#include "data/DataManager.h"
#include "device/HidTransport.h"
#include "ui/GuiLook.h"
#include "ui/InitForm.h"
#include "ui/OfflineEntry.h"
#include "ui/QLoginForm.h"
#include "ui/ScreenshotRenderer.h"
#include "ui/UiLanguage.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>

#include <memory>

namespace {
// "--screenshot-dir DIR": render every window into DIR and end.
QString takeScreenshotDir(int argc, char* argv[]) {
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--screenshot-dir") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return QString();
}

// A second start knocked: the visible window comes to the front.
void bringToFront() {
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && !w->inherits("QMenu")) {
                target = w;
                break;
            }
    if (!target)
        return;
    if (target->isMinimized())
        target->showNormal();
    target->raise();
    target->activateWindow();
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString screenshotDir = takeScreenshotDir(argc, argv);
    if (screenshotDir.isEmpty())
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
    }

    StartupSequence startup;
    if (!screenshotDir.isEmpty())
        startup.guardKey += QStringLiteral(" screenshots");
    const StartupSequence::Result r = startup.run();
    if (r.alreadyRunning) {
        // Not silently: the running instance shows its window.
        const bool answered = InstanceMessenger::notifyRunning(startup.guardKey);
        qDebug() << "already running; the running instance was asked to show itself:" << answered;
        app.quit();
        return -1;
    }
    InstanceMessenger messenger;
    messenger.listen(startup.guardKey);
    QObject::connect(&messenger, &InstanceMessenger::activationRequested, &app, &bringToFront);

    if (DataManager::instance()->english)
        UiLanguage::setEnglish(true);
    qDebug() << "start running : " << r.useSecondaryServer;

    int code = 0;
    if (!screenshotDir.isEmpty()) {
        OfflineEntry::loadLocalCatalogues();
        UiLanguage::setEnglish(false);
        ScreenshotRenderer renderer(screenshotDir);
        const bool ok = renderer.renderAll();
        if (!ok)
            qCritical().noquote() << renderer.errorText();
        code = ok ? 0 : 1;
    } else {
        std::unique_ptr<InitForm> init;
        if (r.loginNeeded != 1) {
            init = std::make_unique<InitForm>(r.user);
        } else {
            QLoginForm login;
            if (login.exec() != QDialog::Accepted) {
                HidTransport::setInstance(nullptr);
                return 0;
            }
            init = std::make_unique<InitForm>(QString());
        }
        init->setSimulated(virtualTx != nullptr);
        init->show();
        code = app.exec();
    }
    messenger.close();
    HidTransport::setInstance(nullptr);
    return code;
}
