/*
 * Exercises the virtual transmitter through the real USBManager link code in simulated time. The
 * cases cover replies, dropped, late and stale replies, silence, unplugging and return, writes
 * that send nothing, malformed output reports, and saving and loading its JSON state file. Each
 * case starts from a freshly opened link in init. Faults are set with setFaults and observed
 * through usb's reply fields, the clock and the device's command log.
 */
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
        // a2 becomes the third argument of setCommand; the second is always 0 here.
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
        // The device keeps the 4 sent with 0x6C as its link mode and echoes it in the reply.
        QCOMPARE(vt.linkMode(), 4u);
    }

    void dropEveryNthReply() {
        VirtualTransmitter::Faults f;
        // Every second reply is dropped: the first and third exchanges are answered, and the
        // second sees replyCmd 0.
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
        // The reply is held back for two reads and arrives on the third.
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
        // The next reply repeats the previous answer once; after that, replies are normal again.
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
        // The listener receives the path of each removed device; the second '#'-separated part of
        // that path holds the USB ids.
        vt.setRemovalListener([&](const QString& p) { removed << p; });
        vt.unplug(2000);
        const qint64 t0 = clock.nowMs();
        QCOMPARE(removed.size(), 1);
        const QStringList parts = removed.first().split(QLatin1Char('#'));
        QCOMPARE(parts.value(1), QStringLiteral("VID_284E&PID_8E00&MI_00"));
        // Writing to a removed device fails with -1 and leaves the link closed.
        QCOMPARE(usb->writeCommand(), -1);
        QVERIFY(!usb->isOpen);
        QVERIFY(vt.enumerate(0x284E, 0x8E00).isEmpty());
        // Advances to 1 ms short of the 2000 ms return time: the device is still absent, and one
        // more millisecond brings it back.
        clock.advance(t0 + 1999 - clock.nowMs());
        QVERIFY(vt.enumerate(0x284E, 0x8E00).isEmpty());
        clock.advance(1);
        QCOMPARE(vt.enumerate(0x284E, 0x8E00).size(), 1);
        // The removal closed the old link, so it is opened anew before the exchange.
        QVERIFY(reopen());
        exchange(0x6D);
        QCOMPARE(usb->replyCmd, 0x6Du);
        // The listener captures removed by reference, so it is cleared before that list goes out
        // of scope.
        vt.setRemovalListener(nullptr);
    }

    void blockingReceiveEndsWhenTheDeviceVanishes() {
        usb->setCommand(0x6D);
        usb->writeCommand();
        vt.unplug();
        // Cleared so that a reply left over from the earlier exchange cannot satisfy the check.
        usb->replyCmd = 0;
        const qint64 before = clock.nowMs();
        usb->getCommandBlocking(5000);
        QCOMPARE(usb->replyCmd, 0u);
        // It gives up after one read slice instead of waiting out the 5 s.
        QCOMPARE(clock.nowMs() - before, qint64(USBManager::ReceiveTimeoutMs));
        // A closed link neither blocks nor spins a caller's loop in simulated time.
        usb->isOpen = false;
        const qint64 t = clock.nowMs();
        // Even on a closed link getCommand advances the clock, so a caller polling in a loop still
        // reaches its deadline.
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
        // Identity, USB ids and faults are all set away from their defaults, so a member lost on
        // the way is noticed.
        QVERIFY(vt.saveStateFile(path));
        VirtualTransmitter other;
        QString error;
        QVERIFY2(other.loadStateFile(path, &error), qPrintable(error));
        // The whole saved state is compared as JSON text, so any member changed in the round trip
        // shows up; uid, product id and dropEvery are also checked directly.
        QCOMPARE(QJsonDocument(other.saveState()).toJson(), QJsonDocument(vt.saveState()).toJson());
        QCOMPARE(other.identity()->txUid, vt.identity()->txUid);
        QCOMPARE(other.productId(), quint16(0x8E0A));
        QCOMPARE(other.faults().dropEvery, 7);
    }

    void badStateFiles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("member"); // named in the error; empty = the file as a whole
        QTest::newRow("not json") << QByteArray("[1,2") << QString();
        // Valid JSON whose top level is not an object is refused as a whole, naming no member.
        QTest::newRow("array") << QByteArray("[]") << QString();
        QTest::newRow("bad product id") << QByteArray(R"({"usb":{"productId":"XYZ"}})") << "usb.productId";
        QTest::newRow("product id as a list") << QByteArray(R"({"usb":{"productId":[1]}})") << "usb.productId";
        QTest::newRow("usb not an object") << QByteArray(R"({"usb":5})") << "usb";
        QTest::newRow("interface without path")
            << QByteArray(R"({"usb":{"interfaces":[{"interface":0}]}})") << "usb.interfaces[0].path";
        QTest::newRow("interface number as text")
            << QByteArray(R"({"usb":{"interfaces":[{"path":"p","interface":"0"}]}})") << "usb.interfaces[0].interface";
        QTest::newRow("interfaces not a list") << QByteArray(R"({"usb":{"interfaces":{}}})") << "usb.interfaces";
        QTest::newRow("drop every as text") << QByteArray(R"({"faults":{"dropEvery":"x"}})") << "faults.dropEvery";
        QTest::newRow("silent as number") << QByteArray(R"({"faults":{"silent":1}})") << "faults.silent";
        // A number far too large for its field is refused rather than clamped.
        QTest::newRow("return time 1e300") << QByteArray(R"({"faults":{"returnAfterMs":1e300}})") << "faults.returnAfterMs";
        // Counts must be whole and not negative: -1 and 1.5 are both refused.
        QTest::newRow("late passes -1") << QByteArray(R"({"faults":{"latePasses":-1}})") << "faults.latePasses";
        QTest::newRow("zero writes 1.5") << QByteArray(R"({"faults":{"zeroWrites":1.5}})") << "faults.zeroWrites";
        QTest::newRow("byte out of range") << QByteArray(R"({"rfModule":{"firmwareBytes":[1,2,3,300]}})")
                                           << "rfModule.firmwareBytes";
        // A list of three entries is refused, as is an entry of 300, which lies outside a byte's
        // range.
        QTest::newRow("three bytes") << QByteArray(R"({"rfModule":{"firmwareBytes":[1,2,3]}})") << "rfModule.firmwareBytes";
        QTest::newRow("negative product id") << QByteArray(R"({"receiver":{"productId":-1}})") << "receiver.productId";
        // 4294967296 is one past the largest 32-bit unsigned value.
        QTest::newRow("radio id too large") << QByteArray(R"({"rfModule":{"radioId":4294967296}})") << "rfModule.radioId";
        QTest::newRow("fractional id") << QByteArray(R"({"receiver":{"radioId":1.5}})") << "receiver.radioId";
        QTest::newRow("present as text") << QByteArray(R"({"receiver":{"present":"yes"}})") << "receiver.present";
        QTest::newRow("uid too long") << "{\"transmitter\":{\"uid\":\"" + QByteArray(97, 'u') + "\"}}"
                                      << "transmitter.uid";
        QTest::newRow("version as number") << QByteArray(R"({"transmitter":{"firmwareVersion":1}})")
                                           << "transmitter.firmwareVersion";
        QTest::newRow("raw reply not base64") << QByteArray(R"({"rawReplies":{"0x01":"@@@@"}})") << "rawReplies.0x01";
        QTest::newRow("raw reply key") << QByteArray(R"({"rawReplies":{"one":""}})") << "rawReplies.one";
        // modelCount 255 is accepted on its own (256 is refused below), so the error names the
        // length.
        QTest::newRow("255 slots of 2e9 bytes")
            << QByteArray(R"({"modelMemory":{"modelCount":255,"modelLength":2000000000}})") << "modelMemory.modelLength";
        QTest::newRow("system data 2e9") << QByteArray(R"({"modelMemory":{"systemDataLength":2000000000}})")
                                         << "modelMemory.systemDataLength";
        QTest::newRow("model length -1") << QByteArray(R"({"modelMemory":{"modelLength":-1}})") << "modelMemory.modelLength";
        QTest::newRow("model count 256") << QByteArray(R"({"modelMemory":{"modelCount":256}})") << "modelMemory.modelCount";
        QTest::newRow("model memory not an object") << QByteArray(R"({"modelMemory":[]})") << "modelMemory";
        QTest::newRow("slot data longer than a model")
            << QByteArray(R"({"modelMemory":{"modelCount":1,"modelLength":2,"slots":[{"dataBase64":"AAAA"}]}})")
            << "modelMemory.slots[0].dataBase64";
        QTest::newRow("more slots than the count")
            << QByteArray(R"({"modelMemory":{"modelCount":1,"slots":[{},{}]}})") << "modelMemory.slots";
        // The name is given in base64, as the loader reads it; 21 bytes is refused.
        QTest::newRow("name field of 21 bytes")
            << "{\"modelMemory\":{\"slots\":[{\"nameBase64\":\"" + QByteArray(21, 'n').toBase64() + "\"}]}}"
            << "modelMemory.slots[0].nameBase64";
        QTest::newRow("slot not an object") << QByteArray(R"({"modelMemory":{"slots":[7]}})") << "modelMemory.slots";
        QTest::newRow("order of 257 bytes")
            << "{\"modelMemory\":{\"orderBase64\":\"" + QByteArray(257, '\1').toBase64() + "\"}}"
            << "modelMemory.orderBase64";
        QTest::newRow("unanswered code as text")
            << QByteArray(R"({"modelMemory":{"faults":{"unansweredCommands":["0x76"]}}})")
            << "modelMemory.faults.unansweredCommands";
        QTest::newRow("erase time 1e20") << QByteArray(R"({"flash":{"eraseMs":1e20}})") << "flash.eraseMs";
        QTest::newRow("flash of 4 GiB") << QByteArray(R"({"flash":{"externalCapacity":4294967295}})")
                                        << "flash.externalCapacity";
        QTest::newRow("flash contents beyond capacity")
            << QByteArray(R"({"flash":{"internalCapacity":2,"internalBase64":"AAAA"}})") << "flash.internalBase64";
        QTest::newRow("mute as text") << QByteArray(R"({"flash":{"faults":{"mute":"x"}}})") << "flash.faults.mute";
        QTest::newRow("receiver image 1e300") << QByteArray(R"({"receiverUpdate":{"maxImageSize":1e300}})")
                                              << "receiverUpdate.maxImageSize";
        QTest::newRow("outcome 6") << QByteArray(R"({"receiverUpdate":{"outcome":6}})") << "receiverUpdate.outcome";
        QTest::newRow("block ack time -1") << QByteArray(R"({"receiverUpdate":{"blockAckMs":-1}})")
                                           << "receiverUpdate.blockAckMs";
        // Four base64 characters give more data than the announced length of 1.
        QTest::newRow("incoming beyond the announced length")
            << QByteArray(R"({"receiverUpdate":{"expectedLength":1,"incomingBase64":"AAAA"}})")
            << "receiverUpdate.incomingBase64";
        QTest::newRow("version 999.1") << QByteArray(R"({"receiverUpdate":{"version":"999.1"}})") << "receiverUpdate.version";
    }
    void badStateFiles() {
        QFETCH(QByteArray, json);
        QFETCH(QString, member);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("s.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();
        VirtualTransmitter other;
        // The ids differ from the defaults, so the check below shows they were reset rather than
        // kept.
        other.setUsbIds(0x1111, 0x2222);
        QString error;
        QVERIFY(!other.loadStateFile(f.fileName(), &error));
        QVERIFY(!error.isEmpty());
        if (member.isEmpty())
            return;
        // The member is matched with a blank on each side, so that, for example, usb does not
        // match inside usb.productId.
        QVERIFY2(error.contains(QStringLiteral(" %1 ").arg(member)), qPrintable(error));
        // Nothing of a refused file stays: the device is back at its defaults.
        QCOMPARE(other.productId(), quint16(0x8E00));
        QCOMPARE(QJsonDocument(other.saveState()).toJson(), QJsonDocument(VirtualTransmitter().saveState()).toJson());
    }

    void outputReportsOfAnotherShapeAreRefused_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("reportId");
        // Only the 281-byte report that starts with report id 0 is accepted; shorter or longer
        // reports, or another id, are refused and counted.
        QTest::newRow("whole report") << 281 << 0;
        QTest::newRow("without report id") << 280 << 0;
        QTest::newRow("one byte more") << 282 << 0;
        QTest::newRow("short report") << 65 << 0;
        QTest::newRow("report id 1") << 281 << 1;
    }
    void outputReportsOfAnotherShapeAreRefused() {
        QFETCH(int, length);
        QFETCH(int, reportId);
        // A 0x6D report built by the link code itself, then cut or lengthened to the row's length,
        // with its first byte set to the row's report id.
        QByteArray report = USBManager::buildReport(CommandBlock{7, 0x6D, 0, 0, 0, 0}, nullptr);
        report.resize(length);
        report[0] = char(reportId);
        const bool valid = length == 281 && reportId == 0;
        // A handle of its own: the link's handle is the link's business.
        const HidHandle handle = vt.openPath(vt.enumerate(0x284E, 0x8E00).first().path);
        // write returns the bytes taken, or -1 when the report's shape is refused.
        const int written = vt.write(handle, reinterpret_cast<const uchar*>(report.constData()), size_t(length));
        vt.close(handle);
        QCOMPARE(written, valid ? 281 : -1);
        QCOMPARE(vt.refusedReports(), valid ? 0 : 1);
        QCOMPARE(vt.commandLog().size(), valid ? 1 : 0);
        // The link's own read sees the 0x6D reply only when the report was accepted.
        usb->getCommand();
        QCOMPARE(usb->replyCmd, valid ? 0x6Du : 0u);
    }

    void writeThatSendsNothing() {
        VirtualTransmitter::Faults f;
        // The first two writes report 0 bytes, log no command and keep the link open; the third
        // one gets through.
        f.zeroWrites = 2;
        vt.setFaults(f);
        usb->setCommand(0x6D);
        QCOMPARE(usb->writeCommand(), 0);
        QVERIFY(usb->isOpen); // sent nothing, but the link is not broken
        QCOMPARE(usb->writeCommand(), 0);
        QVERIFY(vt.commandLog().isEmpty());
        usb->getCommand();
        QCOMPARE(usb->replyCmd, 0u);
        QCOMPARE(usb->writeCommand(), USBManager::ReportSize);
        usb->getCommand();
        QCOMPARE(usb->replyCmd, 0x6Du);

        f.zeroWrites = 0;
        // Every third write sends nothing: of six writes, the third and sixth return 0, leaving
        // four logged commands.
        f.zeroWriteEvery = 3;
        vt.setFaults(f);
        // Clears the log so that only the six writes below are counted.
        vt.clearCommandLog();
        QList<int> results;
        for (int i = 0; i < 6; ++i)
            results << usb->writeCommand();
        const int n = USBManager::ReportSize;
        QCOMPARE(results, (QList<int>{n, n, 0, n, n, 0}));
        QCOMPARE(vt.commandLog().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestVirtualBase)
#include "tst_virtualbase.moc"
