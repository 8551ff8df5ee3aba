/*
 * Tests the device-information query worker against a virtual transmitter running on a simulated
 * clock. Each case configures the shared data manager and the virtual identity, then runs the
 * worker through query(). It then checks three things: the progress values and end-signal counts,
 * the decoded fields left in the data manager, and the command codes the virtual device logged.
 * Data-driven cases inject raw 256-byte replies to pin the decoding rules. Fault cases show how a
 * step fails at its deadline and how stale or late replies are handled.
 */
#include "data/DataManager.h"
#include "device/GetDeviceInfoThread.h"
#include "device/USBManager.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/support/WorkerReport.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QLoggingCategory>
#include <QtTest>

// The device information query against the virtual transmitter in simulated time.
class TestGetDeviceInfoThread : public QObject, private VirtualLinkFixture {
    Q_OBJECT
    DataManager* dm = nullptr;

    // Result is the condensed outcome of one run. texts holds the error texts first, then the
    // success texts, so a single-entry list shows which end signal fired only together with the
    // counts.
    struct Result {
        QList<int> progress;
        int errors = 0;
        int successes = 0;
        QStringList texts; // of the end signals
    };
    // Runs a fresh worker to completion through the fixture with a limit of 60000. Because the
    // clock is simulated, long waits inside the worker cost no real time.
    Result query(bool sendEnd = true) {
        GetDeviceInfoThread t(sendEnd);
        const WorkerReport w = runWorker(t, 60000);
        return Result{w.progress, int(w.errors.size()), int(w.successes.size()), w.errors + w.successes};
    }
    // Returns only the command codes from the virtual transmitter's log, in send order, so the
    // tests can compare whole sequences.
    QList<quint32> commands() const {
        QList<quint32> out;
        for (const VirtualCommand& c : vt.commandLog())
            out << c.cmd;
        return out;
    }
    // Maps a test-row field name to the matching data-manager member. Building the map on each
    // call means it always reads the current values after a query.
    QString field(const QString& name) const {
        const QHash<QString, QString> f{{"txHardwareVersion", dm->txHardwareVersion},
                                        {"txUid", dm->txUid},
                                        {"txFirmwareVersion", dm->txFirmwareVersion},
                                        {"rfModuleName", dm->rfModuleName},
                                        {"rfFirmwareVersion", dm->rfFirmwareVersion},
                                        {"rfLibraryVersion", dm->rfLibraryVersion},
                                        {"txRadioId", dm->txRadioId},
                                        {"rfHardwareVersion", dm->rfHardwareVersion},
                                        {"rxModelName", dm->rxModelName},
                                        {"rxHardwareVersion", dm->rxHardwareVersion},
                                        {"rxFirmwareVersion", dm->rxFirmwareVersion},
                                        {"rxRadioId", dm->rxRadioId}};
        // An unknown name aborts the run instead of comparing against an empty string. Otherwise a
        // mistyped name in a data row could pass by matching an expected empty value.
        if (!f.contains(name))
            qFatal("unknown field");
        return f.value(name);
    }

private slots:
    void initTestCase() {
        // Silences every debug category so the worker's per-step logging does not flood the test
        // output.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        // The data manager is a process-wide instance, so every test sees the state left by the
        // previous one unless init() clears it.
        dm = DataManager::instance();
    }
    void init() {
        // Reopens the virtual link for each test so that faults, closed devices and command logs
        // from earlier cases do not carry over.
        QVERIFY(openFresh());
        dm->reset();
        // The lookup tables are rebuilt after reset(). The three rows sharing one id check which
        // row the worker picks for the RF module name.
        dm->transmitterIdList = {
            {"KX-8", "`8E00", "1.0", "1", "0", "a", "1"},
            {"not an RF module", "0x00010203", "", "", "", "", "1"},
            {"RF-A", "0x00010203", "", "", "", "", "3"},
            {"RF-B", "0x00010203", "", "", "", "", "3"},
        };
        // Two rows name the same receiver id in different notations, and the zz row does not
        // parse. This lets fullQuery check the tie-break and lets the decoding rows check the
        // no-match case.
        dm->receiverIdList = {{"RX-6", "0x1A", "T1"}, {"RX-bad", "zz", "T4"}, {"RX-6B", "26", "T2"}};
        // Attaching firmware and help lists to RX-6B lets fullQuery confirm that the lists are
        // copied when that model is chosen. The down list is set but not asserted anywhere.
        IndirectDeviceEntry rx6b;
        rx6b.name = QStringLiteral("RX-6B");
        rx6b.bin = QStringList{"rx6b_1.1.bin", "rx6b_1.0.bin"};
        rx6b.down = QStringList{"d1", "d2"};
        rx6b.help = QStringList{"h1", "h2"};
        dm->indirectDevices = {rx6b};
    }

    void fullQuery() {
        const Result r = query();
        QCOMPARE(r.successes, 1);
        QCOMPARE(r.errors, 0);
        QCOMPARE(r.texts, QStringList{QString()});
        // The progress values are pinned exactly, so adding, removing or reordering a step breaks
        // this comparison.
        QCOMPARE(r.progress, (QList<int>{0, 15, 20, 41, 50, 70, 100}));
        QCOMPARE(dm->txHardwareVersion, QStringLiteral("1.0"));
        QCOMPARE(dm->txFirmwareVersion, QStringLiteral("1.0.0"));
        QCOMPARE(dm->txUid, QStringLiteral("KX8-0000-0001"));
        QCOMPARE(dm->rfModuleName, QStringLiteral("RF-A")); // first row of type 3 with that id
        QCOMPARE(dm->rfFirmwareVersion, QStringLiteral("2.1"));
        QCOMPARE(dm->txRadioId, QStringLiteral("12345678"));
        QCOMPARE(dm->rxModelName, QStringLiteral("RX-6B")); // 0x1A and 26 both match; the last wins
        QCOMPARE(dm->rxFirmwareVersion, QStringLiteral("1.0"));
        QCOMPARE(dm->rxHardwareVersion, QStringLiteral("1.0"));
        QCOMPARE(dm->rxRadioId, QStringLiteral("87654321"));
        QCOMPARE(dm->rxFirmwareList, (QStringList{"rx6b_1.1.bin", "rx6b_1.0.bin"}));
        QCOMPARE(dm->rxHelpList, (QStringList{"h1", "h2"}));
        // The whole command order is fixed. The last entry is the end command, sent because
        // sendEnd defaults to true.
        QCOMPARE(commands(), (QList<quint32>{0x01, 0x6F, 0x6C, 0x71, 0x6D, 0x70, 0x72}));
        const VirtualCommand end = vt.commandLog().last();
        QCOMPARE(end.arg1, 1u);
        QCOMPARE(end.arg2, 2u);
    }

    void decoding_data() {
        QTest::addColumn<quint32>("cmd");
        // Each row names the command whose reply is replaced, the leading reply bytes, the field
        // to read back and its expected text.
        QTest::addColumn<QByteArray>("reply"); // leading bytes of the data block; the rest are zero
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Four 0xFF bytes mark an absent value in several rows, which decode to the ---
        // placeholder.
        const QByteArray ff4(4, char(0xFF));
        // The firmware digits sit at offsets 40, 43 and 46. With 9, 8 and 7 there, the expected
        // text reads 7.8.9, so offset 46 is the leading part.
        QByteArray fw(47, '\0');
        fw[40] = 9;
        fw[43] = 8;
        fw[46] = 7;
        // The bytes 05 00 02 00 decode to 2.5, which shows that the second little-endian 16-bit
        // word is printed first.
        QTest::newRow("tx hardware pair") << 0x01u << QByteArray("\x05\x00\x02\x00", 4) << "txHardwareVersion"
                                          << "2.5";
        // Overwriting only the first four bytes with 0xFF blanks the hardware version. The next
        // row shows that the firmware version from the same block is still decoded.
        QTest::newRow("tx hardware absent") << 0x01u << ff4 + fw.mid(4) << "txHardwareVersion"
                                            << "---";
        QTest::newRow("tx firmware still read") << 0x01u << ff4 + fw.mid(4) << "txFirmwareVersion"
                                                << "7.8.9";
        QByteArray fwFF(47, '\0');
        fwFF[40] = fwFF[43] = fwFF[46] = char(0xFF);
        QTest::newRow("tx firmware absent") << 0x01u << fwFF << "txFirmwareVersion"
                                            << "---";
        // A UID run of 96 non-zero bytes with no terminator is cut at 96 characters. The V bytes
        // that follow are never included.
        QTest::newRow("uid without terminator") << 0x6Fu << QByteArray(96, 'U') + QByteArray(160, 'V')
                                                << "txUid" << QString(96, QLatin1Char('U'));
        QTest::newRow("uid all 0xFF") << 0x6Fu << QByteArray(96, char(0xFF)) << "txUid"
                                      << "---";
        // The RF block holds, in order, the module id, the firmware bytes, an absent library
        // version, an absent radio id and the hardware bytes.
        const QByteArray rf = QByteArray::fromHex("03020100"
                                                  "01020304"
                                                  "ffffffff"
                                                  "ffffffff"
                                                  "0a000b00");
        // The firmware bytes 01 02 03 04 give 7.3. This agrees with 3+4 then 1+2, and versionTexts
        // pins the same pair directly.
        QTest::newRow("rf firmware byte sums") << 0x71u << rf << "rfFirmwareVersion"
                                               << "7.3";
        QTest::newRow("rf library absent") << 0x71u << rf << "rfLibraryVersion"
                                           << "---";
        QTest::newRow("tx radio id absent") << 0x71u << rf << "txRadioId"
                                            << "---";
        // The bytes 0a 00 0b 00 give 11.10, which again agrees with the upper pair's sum followed
        // by the lower pair's sum.
        QTest::newRow("rf hardware byte sums") << 0x71u << rf << "rfHardwareVersion"
                                               << "11.10";
        QTest::newRow("rf module id exact text") << 0x71u << rf << "rfModuleName"
                                                 << "RF-A";
        // An id that matches no table row leaves the placeholder, not an empty name.
        QTest::newRow("rf module id not listed") << 0x71u << QByteArray::fromHex("04020100") << "rfModuleName"
                                                 << "---";
        // The receiver block starts with id 0x1A, which is 26 and matches RX-6B. The firmware and
        // hardware pairs each print their second byte first.
        const QByteArray rx = QByteArray::fromHex("1a000000"
                                                  "0302"
                                                  "0000"
                                                  "ffffffff"
                                                  "00000000"
                                                  "0405"
                                                  "0000");
        QTest::newRow("rx firmware") << 0x70u << rx << "rxFirmwareVersion"
                                     << "2.3";
        QTest::newRow("rx radio id absent") << 0x70u << rx << "rxRadioId"
                                            << "---";
        QTest::newRow("rx hardware") << 0x70u << rx << "rxHardwareVersion"
                                     << "5.4";
        QTest::newRow("rx hardware absent")
            << 0x70u << QByteArray::fromHex("1a000000") + QByteArray(12, '\0') + ff4 << "rxHardwareVersion"
            << "---";
        // An unknown receiver id leaves the model and versions empty rather than showing the ---
        // placeholder.
        QTest::newRow("rx unknown id: no model") << 0x70u << QByteArray::fromHex("63000000") << "rxModelName"
                                                 << "";
        QTest::newRow("rx unknown id: no versions")
            << 0x70u << QByteArray::fromHex("63000000") << "rxFirmwareVersion"
            << "";
    }
    void decoding() {
        QFETCH(quint32, cmd);
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Replies are cut to 256 bytes and zero-padded back up to 256. Every injected block
        // therefore has full length, and unlisted bytes read as zero.
        reply = reply.left(256);
        vt.identity()->rawReplies.insert(cmd, reply + QByteArray(256 - reply.size(), '\0'));
        const Result r = query();
        QCOMPARE(r.successes, 1);
        QCOMPARE(field(name), expected);
    }

    // Checks how a receiver-table id column is parsed. Hex with either prefix case and plain
    // decimal match 26, but 0x26 is 38 and zz does not parse.
    void receiverIdColumn_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("matches26");
        QTest::newRow("0X1A") << "0X1A" << true;
        QTest::newRow("0x1a") << "0x1a" << true;
        QTest::newRow("26") << "26" << true;
        QTest::newRow("0x26") << "0x26" << false;
        QTest::newRow("not a number") << "zz" << false;
    }
    void receiverIdColumn() {
        QFETCH(QString, column);
        QFETCH(bool, matches26);
        dm->receiverIdList = {{"RX", column, "T"}};
        QCOMPARE(query().successes, 1);
        QCOMPARE(dm->rxModelName, matches26 ? QStringLiteral("RX") : QString());
    }

    // When the transmitter refuses receiver access, the run still counts as a success. The RF and
    // receiver steps are skipped and the query jumps to the end command.
    void refusedReceiverAccessIsSuccess() {
        vt.identity()->refuseReceiverAccess = true;
        dm->rxModelName = QStringLiteral("from an earlier query");
        const Result r = query();
        QCOMPARE(r.successes, 1);
        QCOMPARE(r.errors, 0);
        // Progress never reaches 100 on this shortened path.
        QVERIFY(!r.progress.contains(100));
        QCOMPARE(dm->txFirmwareVersion, QStringLiteral("1.0.0"));
        QCOMPARE(dm->rfFirmwareVersion, QStringLiteral("---"));
        QCOMPARE(dm->rfModuleName, QStringLiteral("---"));
        // A receiver model left over from an earlier run is cleared, not kept.
        QVERIFY(dm->rxModelName.isEmpty());
        QCOMPARE(commands(), (QList<quint32>{0x01, 0x6F, 0x6C, 0x72}));
        // The link must still answer afterwards, showing that the skip left the transport usable.
        QVERIFY(linkAnswers());
    }

    // Each row pairs a fault with the fields expected to survive and the last command sent. That
    // command shows whether the end command was still issued after the failure.
    void failures_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("sendEnd");
        QTest::addColumn<QString>("txFirmware");
        QTest::addColumn<QString>("rfFirmware");
        QTest::addColumn<quint32>("lastCommand");
        // 0 silent transmitter, 1 no receiver powered
        QTest::newRow("silent") << 0 << true << "---"
                                << "---" << 0x72u;
        QTest::newRow("no receiver") << 1 << true << "1.0.0"
                                     << "2.1" << 0x72u;
        QTest::newRow("no receiver, no end") << 1 << false << "1.0.0"
                                             << "2.1" << 0x6Du;
    }
    void failures() {
        QFETCH(int, fault);
        QFETCH(bool, sendEnd);
        QFETCH(QString, txFirmware);
        QFETCH(QString, rfFirmware);
        QFETCH(quint32, lastCommand);
        if (fault == 0) {
            silence();
        } else {
            vt.identity()->receiverPresent = false;
        }
        // Time is measured on the simulated clock, so the deadline checks below are exact and add
        // no real delay.
        const qint64 start = clock.nowMs();
        const Result r = query(sendEnd);
        QCOMPARE(r.errors, 1);
        QCOMPARE(r.successes, 0);
        QCOMPARE(r.texts, QStringList{QString()});
        QCOMPARE(dm->txFirmwareVersion, txFirmware);
        QCOMPARE(dm->rfFirmwareVersion, rfFirmware);
        QVERIFY(dm->rxModelName.isEmpty());
        QCOMPARE(commands().last(), lastCommand);
        // The failing step ran to its 1000 ms deadline, not longer.
        QVERIFY(clock.nowMs() - start >= 1000);
        QVERIFY(clock.nowMs() - start < 2000);
        // Clears the injected faults before the closing link check so that the check tests
        // recovery, not the fault itself.
        vt.setFaults(VirtualTransmitter::Faults());
        QVERIFY(linkAnswers());
    }

    void staleReplyIsNotTakenForTheCurrentStep() {
        // The next three commands are answered with the reply to an earlier 0x6D.
        QVERIFY(linkAnswers());
        VirtualTransmitter::Faults f;
        f.staleReplies = 3;
        vt.setFaults(f);
        const Result r = query();
        QCOMPARE(r.successes, 1);
        QCOMPARE(dm->txHardwareVersion, QStringLiteral("1.0"));
        QCOMPARE(dm->txFirmwareVersion, QStringLiteral("1.0.0"));
        // Each of the three stale replies is rejected and the first command is resent. The first
        // command therefore appears four times before a matching answer is taken.
        QCOMPARE(commands().count(0x01), 4);
    }

    void lateReplyStillCompletesItsStep() {
        // Every reply is read one pass after the request it answers. (As each
        // pass asks again, answers pile up and a later step runs out of time;
        // the first steps show the late answer being taken.)
        VirtualTransmitter::Faults f;
        // One pass of lag makes the first command go out twice. The hardware and firmware values
        // still come from the delayed answer.
        f.latePasses = 1;
        vt.setFaults(f);
        query();
        QCOMPARE(dm->txHardwareVersion, QStringLiteral("1.0"));
        QCOMPARE(dm->txFirmwareVersion, QStringLiteral("1.0.0"));
        QCOMPARE(dm->txUid, QStringLiteral("KX8-0000-0001"));
        QCOMPARE(commands().mid(0, 3), (QList<quint32>{0x01, 0x01, 0x6F}));
    }

    void closedLinkFailsWithinItsDeadline() {
        // With the device closed, the query fails at the first step's deadline and the virtual
        // transmitter logs no commands at all.
        usb->closeDevice();
        const qint64 start = clock.nowMs();
        const Result r = query();
        QCOMPARE(r.errors, 1);
        QVERIFY(clock.nowMs() - start >= 1000);
        QVERIFY(vt.commandLog().isEmpty());
    }

    void versionTexts() {
        const uchar rf[4] = {1, 2, 3, 4};
        // Calls the static helpers directly, independent of any link.
        QCOMPARE(GetDeviceInfoThread::byteSumVersion(rf), QStringLiteral("7.3"));
        const uchar id[4] = {0x03, 0x02, 0x01, 0xAB};
        // The id bytes are read little-endian and printed as lowercase hex with a 0x prefix.
        QCOMPARE(GetDeviceInfoThread::productIdText(id), QStringLiteral("0xab010203"));
    }
};

QTEST_GUILESS_MAIN(TestGetDeviceInfoThread)
#include "tst_getdeviceinfothread.moc"
