/*
 * Fills the DataManager singleton from the files on disk and sets its offline flag, and runs a
 * MainWidget that blocks the caller in a local event loop until the window is destroyed.
 */
#include "ui/OfflineEntry.h"

#include "data/ContentCatalogues.h"
#include "data/DataManager.h"
#include "data/ProductIdLists.h"
#include "ui/MainWidget.h"

#include <QDebug>
#include <QEventLoop>
#include <QPointer>

void OfflineEntry::loadLocalCatalogues() {
    DataManager* dm = DataManager::instance();
    ContentCatalogues::loadCatalogues(true, dm);
    ProductIdLists::loadReceiverIdList(dm);
    ProductIdLists::loadTransmitterIdList(dm);
    dm->offlineMode = true;
    qDebug() << "offline mode : " << dm->directDevices.size() << dm->faqEntries.size();
}

void OfflineEntry::runWindow(QWidget* parent, bool english) {
    qDebug() << "offline window, english:" << english;
    QPointer<MainWidget> window = new MainWidget;
    // Closing deletes the window, and its destroyed signal ends the loop below, so runWindow
    // returns only once the window is gone.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    if (parent) {
        const QRect g = parent->window()->frameGeometry();
        // Puts the window's centre on the centre of the parent's top-level frame.
        window->move(g.center() - window->rect().center());
    }
    window->show();
    QEventLoop loop;
    QObject::connect(window.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}
