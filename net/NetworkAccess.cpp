#include "net/NetworkAccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

#include <memory>

QNetworkAccessManager* NetworkAccess::forThread() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // Owned by the application object, so it goes before the event
        // dispatcher it depends on (a static would outlive it).
        static QPointer<QNetworkAccessManager> mainManager;
        if (!mainManager)
            mainManager = new QNetworkAccessManager(app);
        return mainManager;
    }
    // Worker threads: destroyed in the thread that used it, when it ends.
    thread_local std::unique_ptr<QNetworkAccessManager> manager;
    if (!manager)
        manager = std::make_unique<QNetworkAccessManager>();
    return manager.get();
}
