#include "app/InstanceGuard.h"
#include "app/InstanceMessenger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

// A second start finds the guard taken and asks the running instance to
// show its window instead of leaving silently.
class TestInstanceMessenger : public QObject {
    Q_OBJECT
    QString key() const {
        return QStringLiteral("korvex-messenger-test-%1").arg(QCoreApplication::applicationPid());
    }

    // The knock comes from another thread (another process in real life):
    // the listener answers from this thread's event loop.
    static bool knockFromThread(const QString& key) {
        std::atomic<int> result{-1};
        QThread* t = QThread::create([&] { result = InstanceMessenger::notifyRunning(key, 3000) ? 1 : 0; });
        t->start();
        QDeadlineTimer deadline(10000);
        while (!t->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const bool finished = t->wait(1000);
        delete t;
        return finished && result == 1;
    }

private slots:
    void secondStartBringsTheRunningOneToTheFront() {
        InstanceGuard first;
        QVERIFY(first.acquire(key()));
        InstanceMessenger messenger;
        QVERIFY(messenger.listen(key()));
        QSignalSpy shown(&messenger, &InstanceMessenger::activationRequested);

        InstanceGuard second;
        QVERIFY(!second.acquire(key()));
        QVERIFY(knockFromThread(key()));
        QTRY_COMPARE(shown.size(), 1);
        QVERIFY(knockFromThread(key()));
        QTRY_COMPARE(shown.size(), 2);
    }

    void nobodyListening() {
        QVERIFY(!InstanceMessenger::notifyRunning(key() + QStringLiteral("-none"), 500));
    }

    // A restart: the old instance lets go of the guard; the new one takes the
    // name over even while the old one still listens.
    void newcomerTakesTheNameOver() {
        InstanceMessenger old;
        QVERIFY(old.listen(key()));
        InstanceMessenger newcomer;
        QVERIFY(newcomer.listen(key()));
        QSignalSpy shown(&newcomer, &InstanceMessenger::activationRequested);
        QVERIFY(knockFromThread(key()));
        QTRY_COMPARE(shown.size(), 1);
    }

    void foreignMessageIsIgnored() {
        InstanceMessenger messenger;
        QVERIFY(messenger.listen(key()));
        QSignalSpy shown(&messenger, &InstanceMessenger::activationRequested);
        QThread* t = QThread::create([this] {
            QLocalSocket s;
            s.connectToServer(InstanceMessenger::serverName(key()));
            if (s.waitForConnected(2000)) {
                s.write("exec rm -rf /\n");
                s.waitForBytesWritten(2000);
                s.waitForDisconnected(2000);
            }
        });
        t->start();
        QTRY_VERIFY_WITH_TIMEOUT(t->isFinished(), 10000);
        delete t;
        QTest::qWait(50);
        QCOMPARE(shown.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestInstanceMessenger)
#include "tst_instancemessenger.moc"
