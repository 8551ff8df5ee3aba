/*
 * Drives the normal receiver update (GeterUpdateThread01) and the forced one
 * (GeterUpdateMustThread) over the virtual transmitter from VirtualLinkFixture. Each test writes
 * an image file into a temporary directory, points DataManager's fileDirectory at it, and runs the
 * worker through runWorker. The test then checks the collected WorkerReport signals, the virtual
 * receiver's resulting state and the transmitter's command log. init reopens the link and resets
 * DataManager before every test, so faults and files from one test do not carry into the next.
 */
#include "data/DataManager.h"
#include "device/USBManager.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/support/WorkerReport.h"
#include "update/GeterUpdateMustThread.h"
#include "update/GeterUpdateThread01.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualReceiver.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Bytes depend on position and salt, so each test's image differs from the others and from the
// receiver's placeholder firmware.
QByteArray pattern(int size, int salt) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>(i * 13 + salt);
    return b;
}
} // namespace

// The normal and the forced receiver update against the virtual transmitter in simulated time.
class TestGeterUpdateThread : public QObject, private VirtualLinkFixture {
    Q_OBJECT
    DataManager* dm = nullptr;
    // Holds rx.bin between make() and the worker run; init points fileDirectory here.
    QTemporaryDir dir;

    VirtualReceiver* rx() const { return vt.module<VirtualReceiver>(); }

    using Result = WorkerReport;
    // A null image writes no file at all, which is how the missing-file cases are produced; an
    // empty but non-null array would still create a file.
    std::unique_ptr<GeterUpdateThreadBase> make(bool forced, const QByteArray& image,
                                                const QString& version = QStringLiteral("2.7")) {
        const QString name = QStringLiteral("rx.bin");
        // Removes the file left by an earlier run in the same test, so a null image really means
        // an absent file.
        QFile::remove(dir.filePath(name));
        if (!image.isNull()) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(image);
        }
        // Both workers get the same hex and decimal texts and the same version, so only the forced
        // flag changes the protocol under test.
        if (forced)
            return std::make_unique<GeterUpdateMustThread>(name, QStringLiteral("0x1A2B"),
                                                           QStringLiteral("6699"), version);
        return std::make_unique<GeterUpdateThread01>(name, QStringLiteral("0x1A2B"), QStringLiteral("6699"),
                                                     version);
    }
    // Every run shares this one limit of 120000, so each test, including the slow-acknowledgement
    // ones, must finish within it.
    static Result run(GeterUpdateThreadBase& t) { return runWorker(t, 120000); }
    Result update(bool forced, const QByteArray& image) { return run(*make(forced, image)); }
    // The exit command is the final log entry: command 0x72 with arguments 1 and 2. The same
    // command with 1 and 1 appears earlier in a run (see blocksAndInformation).
    bool exitCommandSent() const {
        const QVector<VirtualCommand> log = vt.commandLog();
        return !log.isEmpty() && log.last().cmd == 0x72 && log.last().arg1 == 1 && log.last().arg2 == 2;
    }

private slots:
    void initTestCase() {
        // Turns debug output off for every category so long block loops do not flood the test log.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(dir.isValid());
        dm = DataManager::instance();
    }
    void init() {
        QVERIFY(openFresh());
        dm->reset();
        // The workers get only the name rx.bin, so they find the file through this directory.
        dm->fileDirectory = dir.path() + QLatin1Char('/');
    }

    void success_data() {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<int>("size");
        // 600 bytes make two full 256-byte blocks and one of 88.
        QTest::newRow("normal, 600 bytes") << false << 600;
        // Exactly one full block, with no short tail.
        QTest::newRow("normal, one block") << false << 256;
        // 204800 bytes make 800 full blocks.
        QTest::newRow("normal, 200 KiB") << false << 200 * 1024;
        QTest::newRow("forced, 600 bytes") << true << 600;
        QTest::newRow("forced, one byte") << true << 1;
    }
    void success() {
        QFETCH(bool, forced);
        QFETCH(int, size);
        if (forced) {
            // A receiver in its forced-update state is not linked, but reachable.
            vt.identity()->receiverPresent = false;
            rx()->forcedUpdateState = true;
        }
        // Filled first so that the comparison below proves the image replaced it.
        rx()->firmware = QByteArrayLiteral("old firmware");
        const QByteArray image = pattern(size, 3);
        const Result r = update(forced, image);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.successes, QStringList{QStringLiteral("更新成功")});
        QCOMPARE(r.progress.first(), 0);
        QCOMPARE(r.progress.last(), 100);
        QCOMPARE(rx()->firmware, image);
        QCOMPARE(vt.identity()->rxFirmwareVersion, QStringLiteral("2.7"));
        // "0x1A2B" is read as hex and "6699" as decimal before reaching the receiver.
        QCOMPARE(rx()->valueA, 0x1A2Bu);
        QCOMPARE(rx()->valueB, 6699u);
        // Command 0x75 carries the image length in arg1.
        QCOMPARE(sent(0x75).first().arg1, quint32(size));
        QVERIFY(exitCommandSent());
        // A successful update deletes the image file.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("rx.bin"))));
        QVERIFY(linkAnswers());
    }

    // Checks the exact split and order of a 600-byte update. Each 0x73 command is rebuilt as
    // {arg1, offset, length, check byte}, with arg2 moved last.
    void blocksAndInformation() {
        const QByteArray image = pattern(600, 4);
        QCOMPARE(update(false, image).successes.size(), 1);
        QList<QList<quint32>> blocks;
        for (const VirtualCommand& c : sent(0x73))
            blocks << QList<quint32>{c.arg1, c.arg3, c.arg4, c.arg2};
        const auto check = [&](int from, int len) {
            return quint32(GeterUpdateThreadBase::checkByte(
                reinterpret_cast<const unsigned char*>(image.constData()) + from, len));
        };
        // 600 = 256 + 256 + 88, so the offsets are 0, 256 and 512, and the last block holds only
        // 88 bytes.
        QCOMPARE(blocks, (QList<QList<quint32>>{{1, 0, 256, check(0, 256)},
                                                {1, 256, 256, check(256, 256)},
                                                {1, 512, 88, check(512, 88)}}));
        // Runs of the same command collapse to one entry, so repeated blocks and status polls do
        // not make the expected order depend on their counts.
        QList<quint32> order;
        for (const VirtualCommand& c : vt.commandLog())
            if (order.isEmpty() || order.last() != c.cmd)
                order << c.cmd;
        QCOMPARE(order, (QList<quint32>{0x6C, 0x75, 0x70, 0x73, 0x72, 0x74, 0x72}));
        QCOMPARE(sent(0x70).first().arg1, 1u);
        const VirtualCommand finish = sent(0x72).first();
        QCOMPARE((QList<quint32>{finish.arg1, finish.arg2}), (QList<quint32>{1, 1}));
    }

    void helpers() {
        const unsigned char bytes[3] = {1, 2, 3};
        // The byte sum here is 6, and 0xF9 equals 0xFF − 6.
        QCOMPARE(int(GeterUpdateThreadBase::checkByte(bytes, 3)), 0xF9);
        // The 16-byte result is laid out as the first value in little-endian order, then the
        // fourth argument (7), then the third (2), then six zero bytes, then the second value in
        // little-endian order.
        const auto info = GeterUpdateThreadBase::informationBlock(0x11223344, 0xAABBCCDD, 2, 7);
        QCOMPARE(int(info[4]), 7);
        QCOMPARE(int(info[5]), 2);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(info.data()), 16),
                 QByteArray::fromHex("44332211"
                                     "0702"
                                     "000000000000"
                                     "ddccbbaa"));
        int major = -1, minor = -1;
        // A version with no dot still sets minor, to 0.
        GeterUpdateThreadBase::splitVersion(QStringLiteral("3"), &major, &minor);
        QCOMPARE(major, 3);
        QCOMPARE(minor, 0);
    }

    void numberTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("value");
        QTest::newRow("hex") << "0x1A2B" << 0x1A2Bu;
        // The hex prefix and the digits are accepted in either case.
        QTest::newRow("HEX") << "0X1a2b" << 0x1A2Bu;
        QTest::newRow("decimal") << "6699" << 6699u;
        // Text that cannot be read, and empty text, both give 0 and do not stop the worker.
        QTest::newRow("unreadable") << "zz" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }
    void numberTexts() {
        QFETCH(QString, text);
        QFETCH(quint32, value);
        QCOMPARE(GeterUpdateThreadBase::numberFromText(text), value);
    }

    void failures_data() {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // exitSent tells whether the closing 0x72 command still goes out. In these rows it is sent
        // only for failures reported by the receiver after the blocks were sent.
        QTest::addColumn<bool>("exitSent");
        const QString noReply = QStringLiteral("未接收到遥控器返回数据，等待超时!");
        const QString refused = QStringLiteral("发射机异常，请检查设备正常再试!");
        const QString noBlockReply = QStringLiteral("更新失败！请重试！失败原因：未接收到数据返回!");
        const QString forcedState = QStringLiteral("请让接收机进入强制更新状态再试!");
        QTest::newRow("refused, normal") << false << "refuse" << refused << false;
        QTest::newRow("refused, forced") << true << "refuse" << refused << false;
        QTest::newRow("no link reply, normal") << false << "silent" << noReply << false;
        QTest::newRow("no link reply, forced") << true << "silent" << noReply << false;
        QTest::newRow("block acks stop") << false << "acks" << noBlockReply << false;
        QTest::newRow("cable pulled") << false << "unplug" << noBlockReply << false;
        QTest::newRow("receiver fails") << false << "state4" << QStringLiteral("升级失败!") << true;
        QTest::newRow("receiver asks for forced") << false << "state5" << forcedState << true;
        QTest::newRow("no receiver reachable") << false << "absent" << forcedState << true;
        QTest::newRow("no progress in 500 polls") << true << "stall" << forcedState << true;
        // The expected error is a null text: one error signal still arrives, but it carries no
        // message.
        QTest::newRow("no status reply in 500 polls") << false << "mute status" << QString() << false;
        QTest::newRow("status reports a fault")
            << false << "status error" << QStringLiteral("更新失败！请重试！失败原因：接收机状态返回异常!")
            << false;
    }
    void failures() {
        QFETCH(bool, forced);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, exitSent);
        if (forced)
            rx()->forcedUpdateState = true;
        if (fault == QLatin1String("refuse")) {
            vt.identity()->refuseReceiverAccess = true;
        } else if (fault == QLatin1String("silent")) {
            silence();
        } else if (fault == QLatin1String("acks")) {
            rx()->faults.acksBeforeStop = 1;
        } else if (fault == QLatin1String("unplug")) {
            rx()->faults.blocksBeforeUnplug = 1;
        } else if (fault == QLatin1String("state4")) {
            rx()->outcome = VirtualReceiver::Failed;
        } else if (fault == QLatin1String("state5")) {
            rx()->outcome = VirtualReceiver::Unreachable;
        } else if (fault == QLatin1String("absent")) {
            vt.identity()->receiverPresent = false;
        } else if (fault == QLatin1String("stall")) {
            rx()->faults.stall = true;
        } else if (fault == QLatin1String("mute status")) {
            rx()->faults.mute = {0x74};
        } else if (fault == QLatin1String("status error")) {
            rx()->faults.statusError = true;
        }
        // Simulated time is recorded so that the silent case can check how long the worker waited.
        const qint64 start = clock.nowMs();
        const Result r = update(forced, pattern(600, 5));
        // Exactly one final signal.
        QCOMPARE(r.errors, QStringList{message});
        QCOMPARE(r.successes, QStringList());
        QVERIFY(!r.progress.contains(100));
        QCOMPARE(exitCommandSent(), exitSent);
        // No old firmware is set in these tests, so an empty value proves no image was stored.
        QVERIFY(rx()->firmware.isEmpty());
        if (fault == QLatin1String("silent")) {
            QVERIFY(sent(0x75).isEmpty());
            // One 500 ms window for the normal update, three for the forced one.
            const qint64 took = clock.nowMs() - start;
            QVERIFY2(forced ? took >= 1500 && took < 2000 : took >= 500 && took < 1000,
                     qPrintable(QString::number(took)));
            // The normal update emits progress 0 once and the forced one four times, matching its
            // three waiting windows.
            QCOMPARE(r.progress.count(0), forced ? 4 : 1);
        }
        if (fault == QLatin1String("refuse"))
            QVERIFY(sent(0x75).isEmpty());

        // Faults are cleared before the final link check so that it tests the link itself; a
        // pulled cable also needs plugging back in and reopening.
        vt.setFaults(VirtualTransmitter::Faults());
        if (fault == QLatin1String("unplug")) {
            vt.plugIn();
            reopen();
        }
        QVERIFY(linkAnswers());
    }

    void acknowledgementsSlowerThanAReadPass_data() {
        QTest::addColumn<int>("ackMs");
        // The transmitter loses every Nth write; these rows cover several values of N.
        QTest::addColumn<int>("zeroWriteEvery");
        QTest::addColumn<bool>("succeeds");
        // A block's window is 10 s: answers within it complete the update, later ones fail it.
        for (int ackMs : {150, 250, 1000})
            for (int every : {0, 4, 5, 9})
                QTest::addRow("ack %d ms, every %d. write lost", ackMs, every) << ackMs << every << true;
        // A 10500 ms delay is past the 10 s window of a block.
        QTest::newRow("ack after the block's window") << 10500 << 0 << false;
    }
    void acknowledgementsSlowerThanAReadPass() {
        QFETCH(int, ackMs);
        QFETCH(int, zeroWriteEvery);
        QFETCH(bool, succeeds);
        rx()->blockAckMs = ackMs;
        rx()->firmware = QByteArrayLiteral("old firmware");
        VirtualTransmitter::Faults f;
        f.zeroWriteEvery = zeroWriteEvery;
        vt.setFaults(f);
        // 1297 bytes make five full blocks and a 17-byte tail.
        const QByteArray image = pattern(256 * 5 + 17, 9);
        const Result r = update(false, image);
        // Exactly one final signal, success or error, whatever the delays.
        QCOMPARE(r.messages(), 1);
        if (!succeeds) {
            QCOMPARE(r.errors, QStringList{QStringLiteral("更新失败！请重试！失败原因：未接收到数据返回!")});
            // A failed transfer leaves the previous firmware in place.
            QCOMPARE(rx()->firmware, QByteArrayLiteral("old firmware"));
            return;
        }
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.successes, QStringList{QStringLiteral("更新成功")});
        QCOMPARE(rx()->firmware, image);
        QCOMPARE(vt.identity()->rxFirmwareVersion, QStringLiteral("2.7"));
        // Each block went out only after the one before it had been taken: offsets never skip one.
        quint32 highest = 0;
        for (const VirtualCommand& c : sent(0x73)) {
            // An offset may repeat when a block is sent again, but may not pass the end of the
            // highest block already sent.
            QVERIFY2(c.arg3 <= highest, qPrintable(QString::number(c.arg3)));
            highest = qMax(highest, c.arg3 + 256);
        }
    }

    void unreadableImageIsRefused() {
        // The image is null, so no file exists and the worker stops before sending anything to the
        // transmitter.
        const Result r = update(false, QByteArray());
        QCOMPARE(r.errors, QStringList{QStringLiteral(
                               "更新失败！固件文件不存在、无法读取或为空，请重新下载固件后再试!")});
        QVERIFY(r.successes.isEmpty());
        QVERIFY(vt.commandLog().isEmpty());
    }

    void progressRepliesKeepASlowReceiverAlive() {
        // 300 polls without progress, then progress on every poll: more than
        // 500 polls in all, which only pass if progress resets the counter.
        rx()->progressStep = 1;
        rx()->pollsPerStep = 300;
        // Leaves the receiver fault-free, so only the slow progress can end the run.
        rx()->faults = VirtualReceiver::Faults();
        const Result r = update(false, pattern(300, 6));
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.successes.size(), 1);
        // More than 500 polls happened, so the poll limit must have been reset along the way.
        QVERIFY(sent(0x74).size() > 500);
    }

    void progressFromTheTimer_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("emitted"); // -1 = nothing
        QTest::newRow("flag 1") << "1" << 100;
        QTest::newRow("other flag") << "0" << -1;
    }
    void progressFromTheTimer() {
        QFETCH(QString, flag);
        QFETCH(int, emitted);
        // Only flag "1" makes onTimeSlot emit progress, at 100; any other value emits nothing.
        dm->currentDeviceHollcat = flag;
        auto t = make(false, pattern(600, 7));
        QCOMPARE(run(*t).successes.size(), 1);
        // The spy is attached after the run, so it counts only what onTimeSlot emits.
        QSignalSpy progress(t.get(), &GeterUpdateThreadBase::sendProgress);
        t->onTimeSlot();
        QCOMPARE(progress.isEmpty() ? -1 : progress.first().at(0).toInt(), emitted);

        // A worker whose image file is absent emits no progress from the timer, even with the flag
        // left at its value from the row.
        auto empty = make(false, QByteArray());
        QSignalSpy none(empty.get(), &GeterUpdateThreadBase::sendProgress);
        empty->onTimeSlot();
        QCOMPARE(none.count(), 0);
    }

    void versionWithoutMinor() {
        // Version "3" has no minor part, so the receiver gets major 3 and minor 0.
        QCOMPARE(run(*make(false, pattern(10, 8), QStringLiteral("3"))).successes.size(), 1);
        QCOMPARE(rx()->versionMajor, 3);
        QCOMPARE(rx()->versionMinor, 0);
    }
};

QTEST_GUILESS_MAIN(TestGeterUpdateThread)
#include "tst_geterupdatethread.moc"
