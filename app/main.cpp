#include "app/DebugOutput.h"
#include "app/StartupSequence.h"
#include "data/DataManager.h"

#include <QApplication>
#include <QDebug>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    DebugOutput::installIfRequested(argc);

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
    qDebug() << "login needed:" << r.loginNeeded << "user:" << r.user;
    return 0;
}
