/*
 * Starts the program in one of three modes chosen from the command line: rendering screenshots,
 * timing the main window's first paint, or the normal start into InitForm, either through the
 * login dialog or with a remembered user. Before that, it may install a virtual transmitter as the
 * HID transport and runs StartupSequence. It then either knocks on a running instance and quits,
 * or starts its own InstanceMessenger listener.
 */
#include "app/DebugOutput.h"
#include "app/InstanceMessenger.h"
#include "app/StartupSequence.h"
#include "data/DataManager.h"
#include "device/HidTransport.h"
#include "platform/DeviceRemovalMonitor.h"
#include "ui/FirstPaintReport.h"
#include "ui/GuiLook.h"
#include "ui/MainWidget.h"
#include "ui/InitForm.h"
#include "ui/OfflineEntry.h"
#include "ui/QLoginForm.h"
#include "ui/ScreenshotRenderer.h"
#include "ui/UiLanguage.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include <memory>

namespace {
// "--screenshot-dir DIR": render every window into DIR and end.
QString optionValue(int argc, char* argv[], const char* name) {
    // The bound i + 1 < argc means an option given as the last argument has no value and yields an
    // empty string.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return QString();
}

bool hasOption(int argc, char* argv[], const char* name) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return true;
    return false;
}

// A second start knocked: the visible window comes to the front.
void bringToFront() {
    // An open modal dialog wins; otherwise the first visible top-level window that is not a menu
    // is used.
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
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    const QString screenshotDir = optionValue(argc, argv, "--screenshot-dir");
    const QString measure = optionValue(argc, argv, "--measure-ms");
    // "--measure-startup": the real start-up of a remembered user; prints the
    // time to the main window and ends there.
    const bool measureStartup = hasOption(argc, argv, "--measure-startup");
    // Debug output is installed only for normal runs, never for the tooling modes.
    if (screenshotDir.isEmpty() && measure.isEmpty() && !measureStartup)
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
            // An unreadable state file ends the program with exit code 2 before any window opens.
            return 2;
        }
        HidTransport::setInstance(virtualTx.get());
        // Its removals reach the home page as the system's would.
        virtualTx->setRemovalListener(&DeviceRemovalMonitor::reportRemovalToAll);
    }

    StartupSequence startup;
    // Screenshots and measurements run beside a working instance.
    if (!screenshotDir.isEmpty() || !measure.isEmpty() || measureStartup)
        startup.guardKey += QStringLiteral(" tooling");
    const StartupSequence::Result r = startup.run();
    if (r.alreadyRunning) {
        // Not silently: the running instance shows its window.
        const bool answered = InstanceMessenger::notifyRunning(startup.guardKey);
        qDebug() << "already running; the running instance was asked to show itself:" << answered;
        app.quit();
        // The second start exits with -1 after the knock, whether or not anyone answered.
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
        // Screenshots are rendered with English switched off, whatever the settings said.
        UiLanguage::setEnglish(false);
        ScreenshotRenderer renderer(screenshotDir);
        const bool ok = renderer.renderAll();
        if (!ok)
            qCritical().noquote() << renderer.errorText();
        code = ok ? 0 : 1;
    } else if (!measure.isEmpty()) {
        // The main window alone on the local catalogues.
        OfflineEntry::loadLocalCatalogues();
        MainWidget w;
        w.setSimulated(virtualTx != nullptr);
        new FirstPaintReport(&w, measure.toInt());
        w.show();
        code = app.exec();
    } else {
        std::unique_ptr<InitForm> init;
        // A loginNeeded other than 1 starts from the remembered user; 1 needs the login dialog,
        // which measure-startup cannot drive.
        if (r.loginNeeded != 1) {
            init = std::make_unique<InitForm>(r.user);
        } else if (measureStartup) {
            std::printf("measure-startup needs a remembered login\n");
            return 3;
        } else {
            QLoginForm login;
            if (login.exec() != QDialog::Accepted) {
                // Cleared before returning, so the transport no longer points at virtualTx, which
                // the unique_ptr destroys on the way out.
                HidTransport::setInstance(nullptr);
                return 0;
            }
            init = std::make_unique<InitForm>(QString());
        }
        init->setSimulated(virtualTx != nullptr);
        if (measureStartup) {
            QObject::connect(init->loader(), &StartupLoader::finished, &app, [&](StartupLoader::Outcome outcome) {
                const StartupLoader::Figures f = init->loader()->figures();
                // Printing is deferred to the event loop, so the form's own reaction to finished
                // has run before mainWidget() is read.
                QTimer::singleShot(0, [&, outcome, f] {
                    std::printf("startup outcome=%d main-window=%d wall-ms=%lld loader-ms=%lld catalogue-requests=%d "
                                "picture-requests=%d model-list-requests=%d login-requests=%d\n",
                                int(outcome), init->mainWidget() != nullptr, static_cast<long long>(sinceStart.elapsed()),
                                static_cast<long long>(f.elapsedMs), f.catalogueRequests, f.pictureRequests,
                                f.modelListRequests, f.loginRequests);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            });
        }
        init->show();
        code = app.exec();
    }
    messenger.close();
    // Cleared while virtualTx still exists; it is destroyed only when main returns.
    HidTransport::setInstance(nullptr);
    return code;
}
