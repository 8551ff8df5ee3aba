/*
 * Drives SendorUpdateThread, the transmitter firmware update, end to end against the virtual
 * transmitter reached through the real USB link, in the fixture's simulated time. Each case writes
 * image files into a temporary directory that DataManager uses as its file directory and runs one
 * update through runWorker. It then checks the reported errors, successes and progress, the
 * virtual flash contents, the command log and whether the device restarted. Fault settings on
 * VirtualFlash and VirtualTransmitter inject silence, lost or late replies, bad checksums, cable
 * pulls and writes that send nothing. Before each case, init restores the fixture's clock, a fresh
 * link and a reset DataManager.
 */
#include "data/DataManager.h"
#include "device/USBManager.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/support/WorkerReport.h"
#include "update/SendorUpdateThread.h"
#include "virtualtx/VirtualFlash.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>

namespace {
// Simulated time that also moves a little whenever it is read, so that a
// loop polling a vanished device without sleeping still reaches its deadline.
class TickingClock : public Clock {
public:
    // Each read returns the current value and then advances it by 1 ms, so a loop that does
    // nothing but read the clock still passes any deadline.
    qint64 nowMs() const override { return m_now.fetch_add(1); }
    // Negative sleeps are ignored, so time never runs backwards.
    void sleepMs(qint64 ms) override { m_now.fetch_add(ms > 0 ? ms : 0); }

private:
    // Mutable so that the const nowMs can advance it; atomic so that concurrent reads each get a
    // distinct value.
    mutable std::atomic<qint64> m_now{0};
};

// Deterministic test bytes. The salt makes images written with different salts differ, and XORing
// in i >> 9 changes the bytes from one 512-byte stretch to the next.
QByteArray pattern(int size, int salt) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 7 + salt) ^ (i >> 9));
    return b;
}
} // namespace

// The transmitter firmware update against the virtual transmitter in simulated time.
class TestSendorUpdateThread : public QObject, private VirtualLinkFixture {
    Q_OBJECT
    TickingClock tickingClock;
    // Shared singleton, reset in init before each case.
    DataManager* dm = nullptr;
    // Holds int.bin and ext.bin, which the update is expected to delete.
    QTemporaryDir dir;

    // The flash module of the fixture's virtual transmitter, whose contents and fault settings the
    // cases set and inspect.
    VirtualFlash* flash() const { return vt.module<VirtualFlash>(); }

    using Result = WorkerReport;
    static Result run(SendorUpdateThread& t) { return runWorker(t, 120000); }
    // Writes the image files (a null array: no file) and runs one update.
    Result update(const QByteArray& internal, const QByteArray& external) {
        // A null external array removes ext.bin and passes an empty name, so the update runs with
        // the internal image only.
        put(QStringLiteral("int.bin"), internal);
        put(QStringLiteral("ext.bin"), external);
        SendorUpdateThread t(QStringLiteral("int.bin"),
                             external.isNull() ? QString() : QStringLiteral("ext.bin"));
        return run(t);
    }
    void put(const QString& name, const QByteArray& bytes) {
        // Removing first ensures a null array leaves no file behind from an earlier case.
        QFile::remove(dir.filePath(name));
        if (bytes.isNull())
            return;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void initTestCase() {
        // Turns off debug output in every logging category.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(dir.isValid());
        dm = DataManager::instance();
    }
    void init() {
        // Each case starts on the fixture's clock, because the unplug rows of failures switch to
        // the ticking clock.
        Clock::setInstance(&clock);
        QVERIFY(openFresh());
        dm->reset();
        // The bare file names given to SendorUpdateThread are looked up in this directory.
        dm->fileDirectory = dir.path() + QLatin1Char('/');
    }

    void success_data() {
        QTest::addColumn<int>("internalSize");
        QTest::addColumn<int>("externalSize"); // -1: no external image
        // 0x18000 bytes of external image span two 64 KiB sectors.
        QTest::newRow("600 + 0x18000") << 600 << 0x18000;
        QTest::newRow("internal only") << 600 << -1;
        QTest::newRow("one byte each") << 1 << 1;
        // The two images together make exactly 5 MiB.
        QTest::newRow("5 MiB") << 2000000 << (5 << 20) - 2000000;
    }
    void success() {
        QFETCH(int, internalSize);
        QFETCH(int, externalSize);
        const QByteArray internal = pattern(internalSize, 1);
        const QByteArray external = externalSize < 0 ? QByteArray() : pattern(externalSize, 2);
        // Earlier contents that the update must replace.
        flash()->externalFlash = QByteArray(0x30000, '\x5A');
        flash()->internalFlash = QByteArray(3000, '\x33');

        const Result r = update(internal, external);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.successes, QStringList{QStringLiteral("更新成功")});
        QCOMPARE(r.progress.last(), 100);
        // 100 must be reported exactly once, as the last progress value.
        QCOMPARE(r.progress.count(100), 1);

        QCOMPARE(flash()->internalFlash, internal);
        const int ext = qMax(0, externalSize);
        QCOMPARE(flash()->externalFlash.left(ext), external);
        // External erase works in whole 64 KiB sectors. For 0x18000 bytes, (0x18000 + 0xFFFF) /
        // 0x10000 = 2 sectors, so 0x20000 bytes are erased: bytes 0x18000 to 0x1FFFF must read
        // 0xFF, and the marker must survive from 0x20000 up to 0x30000.
        const int erased = ext == 0 ? 0 : (ext + 0xFFFF) / 0x10000 * 0x10000;
        QCOMPARE(flash()->externalRange(ext, erased - ext), QByteArray(erased - ext, char(0xFF)));
        // When the erased span reaches past the 0x30000 pre-filled bytes, as in the 5 MiB row, no
        // marker is left to check and an empty array is expected.
        QCOMPARE(flash()->externalFlash.mid(erased), QByteArray(qMax(0, 0x30000 - erased), '\x5A'));

        // The last command is 0x07; the virtual flash then counts one reset, and the device stays
        // absent until resetReturnMs has passed.
        QCOMPARE(vt.commandLog().last().cmd, 0x07u);
        QCOMPARE(flash()->resets, 1);
        QVERIFY(!vt.isPresent()); // restarting
        clock.advance(flash()->resetReturnMs);
        QVERIFY(vt.isPresent());
        // Both image files are gone once the update has run.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("int.bin"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ext.bin"))));
    }

    void blockAndSectorLayout() {
        const Result r = update(pattern(600, 3), pattern(0x18000, 4));
        QCOMPARE(r.successes.size(), 1);
        QList<quint32> order;
        for (const VirtualCommand& c : vt.commandLog())
            if (order.isEmpty() || order.last() != c.cmd)
                order << c.cmd;
        // Consecutive repeats are collapsed, leaving the order of phases: 0x6C, erase 0x03,
        // internal blocks 0x05, CRC-16 0x08, sector erases 0x04, external blocks 0x05, CRC-32 0x06
        // and reset 0x07.
        QCOMPARE(order, (QList<quint32>{0x6C, 0x03, 0x05, 0x08, 0x04, 0x05, 0x06, 0x07}));
        QCOMPARE(sent(0x6C).first().arg2, 2u);
        QCOMPARE(sent(0x03).first().arg1, 600u);

        QList<QList<quint32>> internalBlocks, sectors;
        int externalBlocks = 0;
        // arg3 1 marks internal block writes and arg3 2 external ones. External blocks are counted
        // only while each is a full 256 bytes at the next address from 0x80000 on, so a gap or a
        // short block leaves the count below 0x18000 / 256 = 384.
        for (const VirtualCommand& c : sent(0x05)) {
            if (c.arg3 == 1)
                internalBlocks << QList<quint32>{c.arg1, c.arg2};
            else if (c.arg3 == 2 && c.arg2 == 256 && c.arg1 == 0x80000 + 256u * externalBlocks)
                ++externalBlocks;
        }
        // Internal blocks hold at most 256 bytes: 600 bytes give offsets 0, 256 and 512, and the
        // last block carries 600 - 512 = 88 bytes.
        QCOMPARE(internalBlocks, (QList<QList<quint32>>{{0, 256}, {256, 256}, {512, 88}}));
        QCOMPARE(externalBlocks, 0x18000 / 256);
        for (const VirtualCommand& c : sent(0x04))
            sectors << QList<quint32>{c.arg1, c.arg2};
        // Two erase commands, at 0x80000 and 0x90000, cover the 0x18000-byte external image.
        QCOMPARE(sectors, (QList<QList<quint32>>{{0x80000, 2}, {0x90000, 2}}));
        const VirtualCommand crc = sent(0x06).first();
        // The CRC-32 request covers the external image from 0x80000 over its 0x18000 bytes, with
        // 0xFFFFFFFF as the third argument.
        QCOMPARE((QList<quint32>{crc.arg1, crc.arg2, crc.arg3}),
                 (QList<quint32>{0x80000, 0x18000, 0xFFFFFFFF}));
    }

    void failures_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no mode reply")
            << "silent"
            << "进入固件更新模式失败！未接收到遥控器的数据返回！请重新进行更新操作!";
        QTest::newRow("erase unanswered") << "mute 3"
                                          << "清除固件失败，请重新进行更新操作!";
        QTest::newRow("erase slower than 30 s") << "slow erase"
                                                << "清除固件失败，请重新进行更新操作!";
        QTest::newRow("internal acks stop") << "acks 1"
                                            << "更新失败！请重试！失败原因：未接收到固件数据返回!";
        QTest::newRow("internal acks wrong address") << "wrong address"
                                                     << "更新失败！请重试！失败原因：未接收到固件数据返回!";
        QTest::newRow("cable pulled, internal") << "unplug 2"
                                                << "更新失败！请重试！失败原因：未接收到固件数据返回!";
        QTest::newRow("crc16 unanswered") << "mute 8"
                                          << "更新失败！请重试！失败原因：未接收到CRC校验数据返回!";
        QTest::newRow("crc16 mismatch") << "bad crc16"
                                        << "更新失败！请重试！失败原因：CRC校验错误!";
        QTest::newRow("external erase unanswered")
            << "mute 4"
            << "更新失败！请重试！失败原因：未接收到擦除外部flash数据返回!";
        QTest::newRow("external acks stop") << "acks 4"
                                            << "更新失败！请重试！失败原因：未接收到写入外部flash数据返回!";
        QTest::newRow("cable pulled, external")
            << "unplug 5"
            << "更新失败！请重试！失败原因：未接收到写入外部flash数据返回!";
        QTest::newRow("crc32 unanswered") << "mute 6"
                                          << "更新失败！请重试！失败原因：未接收到CRC32校验数据返回!";
        QTest::newRow("crc32 mismatch") << "bad crc32"
                                        << "更新失败! 请重试! 失败原因：CRC32校验错误!";
    }
    void failures() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        VirtualFlash::Faults& f = flash()->faults;
        const QStringList words = fault.split(QLatin1Char(' '));
        // The number after the blank in rows such as "mute 3"; for one-word rows value(1) is
        // empty, so n is 0.
        const int n = words.value(1).toInt();
        if (fault == QLatin1String("silent")) {
            silence();
        } else if (words.first() == QLatin1String("mute")) {
            // Leaves the command with that code unanswered; for example, "mute 3" leaves the erase
            // 0x03 without a reply.
            f.mute = {static_cast<quint32>(n)};
        } else if (fault == QLatin1String("slow erase")) {
            // 31000 ms is past the 30 s that the row name gives for the erase.
            flash()->eraseMs = 31000;
        } else if (words.first() == QLatin1String("acks")) {
            f.acksBeforeStop = n;
        } else if (fault == QLatin1String("wrong address")) {
            // -1 puts every acknowledgement at a wrong address, so resending cannot help, unlike
            // the count of 3 in wrongAddressIsSentAgain.
            f.wrongAckAddresses = -1;
        } else if (words.first() == QLatin1String("unplug")) {
            f.blocksBeforeUnplug = n;
            // A blocking read of a vanished device returns at once without
            // sleeping; let time pass on every clock read so it ends.
            Clock::setInstance(&tickingClock);
        } else if (fault == QLatin1String("bad crc16")) {
            f.badCrc16 = true;
        } else if (fault == QLatin1String("bad crc32")) {
            f.badCrc32 = true;
        }
        // 600 bytes are three internal blocks.
        const Result r = update(pattern(600, 5), pattern(0x18000, 6));
        QCOMPARE(r.errors, QStringList{message});
        QCOMPARE(r.successes, QStringList());
        // Progress may stop anywhere but never reaches 100, and no reset 0x07 follows a failure.
        QVERIFY(!r.progress.contains(100));
        QVERIFY(sent(0x07).isEmpty());
        QCOMPARE(flash()->resets, 0);

        // Once the device has finished what it was doing, the link is usable
        // again (after plugging the cable back in).
        Clock::setInstance(&clock);
        // 60 s lets the virtual device finish anything still under way, such as a slow erase.
        clock.advance(60000);
        // For unplug rows the device is still absent after 60 s, so it is plugged back in and the
        // link reopened before the final check.
        const bool present = vt.isPresent();
        // Clears transmitter-level faults such as silence, so linkAnswers checks only that the
        // link works again.
        vt.setFaults(VirtualTransmitter::Faults());
        if (words.first() == QLatin1String("unplug")) {
            QVERIFY(!present);
            vt.plugIn();
            reopen();
        }
        QVERIFY(linkAnswers());
    }

    void refusedImages_data() {
        QTest::addColumn<int>("internalSize"); // -1: missing file
        QTest::addColumn<int>("externalSize"); // -1: missing file, -2: none named
        QTest::addColumn<QString>("message");
        const QString unreadable =
            QStringLiteral("更新失败！固件文件不存在、无法读取或为空，请重新下载固件后再试!");
        // -2 passes no external name at all, whereas -1 names a file that does not exist.
        QTest::newRow("internal missing") << -1 << -2 << unreadable;
        QTest::newRow("internal empty") << 0 << 100 << unreadable;
        // One byte over the 3000000-byte limit that the message states.
        QTest::newRow("internal over 3,000,000")
            << 3000001 << -2 << "更新失败！内部固件文件过大（3000001 字节），最大为 3000000 字节!";
        QTest::newRow("external over 10,000,000")
            << 600 << 10000001 << "更新失败！外部flash固件文件过大（10000001 字节），最大为 10000000 字节!";
        QTest::newRow("external missing")
            << 600 << -1 << "更新失败！外部flash固件文件不存在或无法读取，请重新下载固件后再试!";
    }
    void refusedImages() {
        QFETCH(int, internalSize);
        QFETCH(int, externalSize);
        QFETCH(QString, message);
        put(QStringLiteral("int.bin"), internalSize < 0 ? QByteArray() : QByteArray(internalSize, '\x01'));
        put(QStringLiteral("ext.bin"), externalSize < 0 ? QByteArray() : QByteArray(externalSize, '\x02'));
        SendorUpdateThread t(QStringLiteral("int.bin"),
                             externalSize == -2 ? QString() : QStringLiteral("ext.bin"));
        // The files are already gone right after construction, before run, even when the images
        // are then refused.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("int.bin"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ext.bin"))) || externalSize == -2);
        const Result r = run(t);
        QCOMPARE(r.errors, QStringList{message});
        QVERIFY(r.successes.isEmpty());
        // A refused image stops the update before any command reaches the device.
        QVERIFY(vt.commandLog().isEmpty());
        QFile::remove(dir.filePath(QStringLiteral("ext.bin")));
    }

    void wrongAddressIsSentAgain() {
        // The first three acknowledgements come back with a wrong address.
        flash()->faults.wrongAckAddresses = 3;
        const QByteArray internal = pattern(700, 7);
        const Result r = update(internal, QByteArray());
        QCOMPARE(r.successes.size(), 1);
        QCOMPARE(flash()->internalFlash, internal);
        QList<quint32> offsets;
        for (const VirtualCommand& c : sent(0x05))
            offsets << c.arg1;
        // Each wrong acknowledgement makes the block at offset 0 be sent again, so 0 appears four
        // times; 700 bytes then continue with blocks at 256 and 512.
        QCOMPARE(offsets, (QList<quint32>{0, 0, 0, 0, 256, 512}));
    }

    void writesThatSendNothingAreSentAgain_data() {
        QTest::addColumn<int>("command"); // -1 = any
        QTest::addColumn<int>("lostWrites");
        QTest::addColumn<int>("every");
        // A command of -1 applies the fault to every command; lostWrites counts leading writes
        // that send nothing, and every makes each n-th write send nothing.
        QTest::newRow("every 3rd block write") << 0x05 << 0 << 3;
        QTest::newRow("first two sector erases") << 0x04 << 2 << 0;
        QTest::newRow("first two CRC-16 requests") << 0x08 << 2 << 0;
        QTest::newRow("every 7th write of any kind") << -1 << 0 << 7;
    }
    void writesThatSendNothingAreSentAgain() {
        QFETCH(int, command);
        QFETCH(int, lostWrites);
        QFETCH(int, every);
        VirtualTransmitter::Faults f;
        f.zeroWriteCommand = command;
        f.zeroWrites = lostWrites;
        f.zeroWriteEvery = every;
        vt.setFaults(f);
        const QByteArray internal = pattern(2000, 5);
        const QByteArray external = pattern(0x14000, 6);
        const qint64 start = clock.nowMs();
        const Result r = update(internal, external);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.successes, QStringList{QStringLiteral("更新成功")});
        QCOMPARE(flash()->internalFlash, internal);
        QCOMPARE(flash()->externalFlash.left(external.size()), external);
        // Sent again at once, not after waiting out a step's deadline for an answer that cannot come.
        QVERIFY2(clock.nowMs() - start < 60000, qPrintable(QString::number(clock.nowMs() - start)));
    }

    void resetIsSentAgainWhileNothingWasSent_data() {
        QTest::addColumn<int>("lostWrites");
        QTest::addColumn<int>("resets");
        QTest::newRow("sent at once") << 0 << 1;
        QTest::newRow("after one write that sent nothing") << 1 << 1;
        QTest::newRow("after four") << 4 << 1;
        // Ten lost writes outlast the 5 s of once-a-second resends, so the reset never reaches the
        // device.
        QTest::newRow("never within the 5 s") << 10 << 0;
    }
    void resetIsSentAgainWhileNothingWasSent() {
        QFETCH(int, lostWrites);
        QFETCH(int, resets);
        VirtualTransmitter::Faults f;
        f.zeroWrites = lostWrites;
        f.zeroWriteCommand = 0x07;
        vt.setFaults(f);
        const QByteArray internal = pattern(300, 3);
        const Result r = update(internal, QByteArray());
        // The step ends the update as a success either way; the transmitter restarts only when reached.
        QCOMPARE(r.successes, QStringList{QStringLiteral("更新成功")});
        QCOMPARE(flash()->resets, resets);
        QCOMPARE(sent(0x07).size(), resets);
        // In the last row six attempts are swallowed, leaving 10 - 6 = 4 in the fault counter;
        // whenever the reset gets through, all lost writes were used up.
        QCOMPARE(vt.faults().zeroWrites, resets == 1 ? 0 : lostWrites - 6); // one send a second for 5 s
        QCOMPARE(flash()->internalFlash, internal);
    }

    void lateReplyCompletesItsStep_data() {
        QTest::addColumn<quint32>("cmd");
        QTest::newRow("erase answered after the 5 s poll") << 0x03u;
        QTest::newRow("CRC-32 answered after its 2 s wait") << 0x06u;
    }
    void lateReplyCompletesItsStep() {
        QFETCH(quint32, cmd);
        // A 7000 ms erase is still unanswered after the 5 s poll named by the row, so the erase is
        // asked for again.
        if (cmd == 0x03)
            flash()->eraseMs = 7000;
        else
            flash()->crc32MsPerMiB = 40000; // 0x18000 bytes: 3750 ms
        const QByteArray internal = pattern(600, 8);
        const QByteArray external = pattern(0x18000, 9);
        const Result r = update(internal, external);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.successes.size(), 1);
        QCOMPARE(sent(cmd).size(), 2); // asked again; the answer to the first request completed the step
        QCOMPARE(flash()->internalFlash, internal);
        QCOMPARE(flash()->externalFlash.left(external.size()), external);
    }

    void progressPercent_data() {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        // No total gives -1 instead of a division by zero.
        QTest::newRow("nothing to send") << 0 << 0 << -1;
        QTest::newRow("start") << 0 << 1000 << 0;
        // 2 of 3 truncates to 66, not 67.
        QTest::newRow("truncated") << 2 << 3 << 66;
        // Even with everything sent the result stays at 99, so 100 is reported only once, at the
        // end of a successful update.
        QTest::newRow("all sent") << 13000000 << 13000000 << 99;
        QTest::newRow("one byte short") << 12999999 << 13000000 << 99;
    }
    void progressPercent() {
        QFETCH(int, sent);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(SendorUpdateThread::progressPercent(sent, total), percent);
    }

    void timerNeverShows100() {
        put(QStringLiteral("int.bin"), pattern(600, 10));
        SendorUpdateThread t(QStringLiteral("int.bin"), QString());
        // The progress timer is a child of the worker object, fires every 2000 ms and lives on the
        // constructing thread.
        auto* timer = t.findChild<QTimer*>();
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 2000);
        QCOMPARE(timer->thread(), QThread::currentThread());
        QCOMPARE(run(t).successes.size(), 1);
        QSignalSpy progress(&t, &SendorUpdateThread::sendProgress);
        // Called directly after a completed run, with everything sent, the slot still reports only
        // 99.
        t.onTimeSlot(); // everything sent
        QCOMPARE(progress.takeFirst().at(0).toInt(), 99);

        // With no readable image there is nothing to send, and the slot emits nothing, in line
        // with the -1 from progressPercent.
        SendorUpdateThread empty(QStringLiteral("absent.bin"), QString());
        QSignalSpy none(&empty, &SendorUpdateThread::sendProgress);
        empty.onTimeSlot();
        QCOMPARE(none.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSendorUpdateThread)
#include "tst_sendorupdatethread.moc"
