#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Everything the interface asks of the operating system's process and
// desktop services: starting a program, ending this one, opening an address.
// Tests install their own launcher and see the requests without anything
// being started.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher();

    // The installed launcher, or the one that really does it.
    static ProcessLauncher* instance();
    // nullptr puts the real one back.
    static void setInstance(ProcessLauncher* launcher);

    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory);
    virtual bool openUrl(const QUrl& url);
    // Leaves the event loop of the application with this code.
    virtual void quit(int code);
};
