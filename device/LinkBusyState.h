#pragma once

#include <QObject>

class QThread;

// One user of the link at a time. A worker that holds the link (the identity
// query started on arrival, an operation of the progress dialog) keeps every
// other thread off it until its finished() has been delivered: their sends
// and receives are refused by USBManager, and GUI callers wait for the end
// (waitUntilFree) or refuse the action themselves.
class LinkBusyState : public QObject {
    Q_OBJECT
public:
    // Lives in the thread that first asks for it (the GUI thread).
    static LinkBusyState* instance();

    // Takes the link for `worker` until its finished() or its destruction;
    // false (nothing changed) while another worker holds it.
    bool hold(QThread* worker);
    bool isBusy() const { return holder() != nullptr; }
    QThread* holder() const;
    // Whether the calling thread may exchange on the link now: no holder,
    // the holder itself, or this object's thread once the holder's run()
    // has returned. Holders are deleted in this object's thread.
    static bool allowsCurrentThread();
    // Waits, handling events but no user input, until the link is free or
    // timeoutMs of real time have passed; true when it is free.
    bool waitUntilFree(int timeoutMs);

signals:
    void busyChanged(bool busy);

private:
    LinkBusyState() = default;
    void release(QThread* worker);
};
