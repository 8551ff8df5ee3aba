/*
 * Finds the help video module by file name, loads it once through QPluginLoader and hands each
 * window request to its factory. A failed load is remembered together with its reason.
 */
#include "update/HelpVideoWindow.h"

#include "update/HelpVideoFactory.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

#ifndef KORVEX_MODULE_DIR
#define KORVEX_MODULE_DIR "../lib/korvex-assistant"
#endif

namespace {
struct Module {
    HelpVideoFactory* factory = nullptr;
    QString error;
};

Module load() {
    Module m;
    const QString app = QCoreApplication::applicationDirPath();
    // Search order: the program's folder, the module folder relative to it, then Qt's library
    // paths.
    QStringList dirs{app, QDir(app).filePath(QStringLiteral(KORVEX_MODULE_DIR))};
    dirs += QCoreApplication::libraryPaths();
    const QString name = HelpVideoWindow::moduleFileName();
    QStringList tried;
    for (const QString& dir : dirs) {
        const QString path = QDir::cleanPath(QDir(dir).filePath(name));
        // A folder listed twice is tried once, and tried also feeds the not-found message.
        if (tried.contains(path))
            continue;
        tried << path;
        if (!QFileInfo(path).isFile())
            continue;
        // Never unloaded: its windows may live until the program ends.
        auto* loader = new QPluginLoader(path, QCoreApplication::instance());
        QObject* root = loader->instance();
        if (auto* factory = qobject_cast<HelpVideoFactory*>(root)) {
            m.factory = factory;
            return m;
        }
        // The first existing file ends the search even when it cannot be used; later folders are
        // not tried.
        m.error = QStringLiteral("help video module %1 unusable: %2")
                      .arg(path, root ? QStringLiteral("wrong interface") : loader->errorString());
        delete loader;
        return m;
    }
    m.error = QStringLiteral("help video module %1 not found in %2").arg(name, tried.join(QStringLiteral(", ")));
    return m;
}
} // namespace

QString HelpVideoWindow::moduleFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("korvex_helpvideo.dll");
#else
    return QStringLiteral("korvex_helpvideo.so");
#endif
}

QDialog* HelpVideoWindow::create(const QString& path, QWidget* parent, QString* error) {
    // Interface thread only, like every window: no lock needed.
    static const Module module = load();
    if (!module.factory) {
        qWarning().noquote() << module.error;
        if (error)
            *error = module.error;
        return nullptr;
    }
    return module.factory->createWindow(path, parent);
}
