/*
 * Routes process starts, address opening and quitting through one replaceable object: instance()
 * returns the launcher set by setInstance, else a function-local default that calls QProcess,
 * QDesktopServices and QCoreApplication. The installed pointer is only stored, never deleted here.
 */
#include "ui/ProcessLauncher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QProcess>

namespace {
ProcessLauncher* g_installed = nullptr;
}

ProcessLauncher::~ProcessLauncher() = default;

ProcessLauncher* ProcessLauncher::instance() {
    static ProcessLauncher real;
    // The default is built on the first call even while another launcher is installed.
    return g_installed ? g_installed : &real;
}

void ProcessLauncher::setInstance(ProcessLauncher* launcher) { g_installed = launcher; }

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments,
                                    const QString& workingDirectory) {
    const bool ok = QProcess::startDetached(program, arguments, workingDirectory);
    qDebug() << "start process : " << program << ok;
    return ok;
}

bool ProcessLauncher::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

void ProcessLauncher::quit(int code) { QCoreApplication::exit(code); }
