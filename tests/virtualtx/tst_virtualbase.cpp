#include "device/USBManager.h"
#include "tests/support/VirtualLinkFixture.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// The virtual transmitter's own behaviour: faults, plugging and its state
// file, seen through the real link code.
class TestVirtualBase : public QObject, private VirtualLinkFixture {
    Q_OBJECT

    // One exchange of the usual shape: send, receive once.
    void exchange(quint32 cmd, quint32 a2 = 0) {
        usb->setCommand(cmd, 0, a2);
        usb->writeCommand();
        usb->getCommand();
    }

private slots:
    void init() { QVERIFY(openFresh()); }

    void answersInStep() {
        exchange(0x6C, 4);
        QCOMPARE(usb->replyCmd, 0x6Cu);
        QCOMPARE(usb->replyArg2, 4u);
        QCOMPARE(vt.linkMode(), 4u);
    }

    void dropEveryNthReply() {
        VirtualTransmitter::Faults f;
        f.dropEvery = 2;
        vt.setFaults(f);
        exchange(0x6D);
        QCOMPARE(usb->replyCmd, 0x6Du);
        exchange(0x6D);
        QCOMPARE(usb->replyCmd, 0u); // the second reply was lost
        exchange(0x6D);
        QCOMPARE(usb->replyCmd, 0x6Du);
    }

    void lateReplyArrivesOnALaterRead() {
        VirtualTransmitter::Faults f;
        f.latePasses = 2;
        vt.setFaults(f);
        usb->setCommand(0x01);
        usb->writeCommand();
        const qint64 before = clock.nowMs();
        usb->getCommandData();
        QCOMPARE(usb->replyCmd, 0u);
        QCOMPARE(clock.nowMs() - before, qint64(100)); // a read time-out costs its 100 ms
        usb->getCommandData();
        QCOMPARE(usb->replyCmd, 0u);
        usb->getCommandData();
        QCOMPARE(usb->replyCmd, 1u);
    }

    void staleReplyRepeatsThePreviousAnswer() {
        exchange(0x6C, 6);
        QCOMPARE(usb->replyCmd, 0x6Cu);
        VirtualTransmitter::Faults f;
        f.staleReplies = 1;
        vt.setFaults(f);
        exchange(0x6D);
        QCOMPARE(usb->replyCmd, 0x6Cu); // stale: not the answer to 0x6D
        exchange(0x6D);
        QCOMPARE(usb->replyCmd, 0x6Du);
    }

    void silentDeviceCostsTheReadTimeout() {
        silence();
        const qint64 before = clock.nowMs();
        exchange(0x01);
        QCOMPARE(usb->replyCmd, 0u);
        QCOMPARE(clock.nowMs() - before, qint64(11 + 100));
        QVERIFY(usb->isOpen); // a missing reply does not close the link
    }

    void unplugClosesTheLinkAndTheDeviceComesBack() {
        QStringList removed;
        vt.setRemovalListener([&](const QString& p) { removed << p; });
        vt.unplug(2000);
        const qint64 t0 = clock.nowMs();
        QCOMPARE(removed.size(), 1);
        const QStringList parts = removed.first().split(QLatin1Char('#'));
        QCOMPARE(parts.value(1), QStringLiteral("VID_284E&PID_8E00&MI_00"));
        QCOMPARE(usb->writeCommand(), -1);
        QVERIFY(!usb->isOpen);
        QVERIFY(vt.enumerate(0x284E, 0x8E00).isEmpty());
        clock.advance(t0 + 1999 - clock.nowMs());
        QVERIFY(vt.enumerate(0x284E, 0x8E00).isEmpty());
        clock.advance(1);
        QCOMPARE(vt.enumerate(0x284E, 0x8E00).size(), 1);
        QVERIFY(reopen());
        exchange(0x6D);
        QCOMPARE(usb->replyCmd, 0x6Du);
        vt.setRemovalListener(nullptr);
    }

    void blockingReceiveEndsWhenTheDeviceVanishes() {
        usb->setCommand(0x6D);
        usb->writeCommand();
        vt.unplug();
        usb->replyCmd = 0;
        const qint64 before = clock.nowMs();
        usb->getCommandBlocking(5000);
        QCOMPARE(usb->replyCmd, 0u);
        // It gives up after one read slice instead of waiting out the 5 s.
        QCOMPARE(clock.nowMs() - before, qint64(USBManager::ReceiveTimeoutMs));
        // A closed link neither blocks nor spins a caller's loop in simulated time.
        usb->isOpen = false;
        const qint64 t = clock.nowMs();
        usb->getCommand();
        QVERIFY(clock.nowMs() > t);
        vt.plugIn();
    }

    void stateFileRoundTrip() {
        QTemporaryDir dir;
        vt.identity()->txFirmwareVersion = QStringLiteral("9.8.7");
        vt.identity()->txUid = QByteArray("\xC4\xE3\xBA\xC3-uid", 9); // 8-bit text survives as base64
        vt.identity()->rxRadioId = -1;
        vt.setUsbIds(0x284E, 0x8E0A);
        VirtualTransmitter::Faults f;
        f.dropEvery = 7;
        vt.setFaults(f);
        const QString path = dir.filePath(QStringLiteral("s.json"));
        QVERIFY(vt.saveStateFile(path));
        VirtualTransmitter other;
        QString error;
        QVERIFY2(other.loadStateFile(path, &error), qPrintable(error));
        QCOMPARE(QJsonDocument(other.saveState()).toJson(), QJsonDocument(vt.saveState()).toJson());
        QCOMPARE(other.identity()->txUid, vt.identity()->txUid);
        QCOMPARE(other.productId(), quint16(0x8E0A));
        QCOMPARE(other.faults().dropEvery, 7);
    }

    void badStateFiles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("[1,2");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("bad product id") << QByteArray(R"({"usb":{"productId":"XYZ"}})");
        QTest::newRow("interface without path") << QByteArray(R"({"usb":{"interfaces":[{"interface":0}]}})");
        QTest::newRow("byte out of range") << QByteArray(R"({"rfModule":{"firmwareBytes":[1,2,3,300]}})");
        QTest::newRow("negative product id") << QByteArray(R"({"receiver":{"productId":-1}})");
        QTest::newRow("radio id too large") << QByteArray(R"({"rfModule":{"radioId":4294967296}})");
        QTest::newRow("fractional id") << QByteArray(R"({"receiver":{"radioId":1.5}})");
    }
    void badStateFiles() {
        QFETCH(QByteArray, json);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("s.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();
        VirtualTransmitter other;
        QString error;
        QVERIFY(!other.loadStateFile(f.fileName(), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVirtualBase)
#include "tst_virtualbase.moc"
