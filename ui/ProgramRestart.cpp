/*
 * Restarts the program with its own path, arguments and directory, handing the single-instance
 * guard over first.
 */
#include "ui/ProgramRestart.h"

#include "app/InstanceGuard.h"
#include "ui/ProcessLauncher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

bool ProgramRestart::restart() {
    InstanceGuard* guard = InstanceGuard::held();
    // The key is read before release so the same guard can be taken back if the start fails.
    const QString key = guard ? guard->key() : QString();
    if (guard)
        guard->release();
    const bool started = ProcessLauncher::instance()->startDetached(
        QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1), QDir::currentPath());
    if (!started) {
        qWarning() << "restart failed";
        if (guard)
            guard->acquire(key);
    }
    return started;
}
