/*
 * Checks USBManager against a scripted HID transport: the layout of each output report, the
 * sequence counter and its wrap, which enumerated interface path gets opened, and how sends and
 * receives behave on a closed link, after a failed write and on read time-outs. ScriptedTransport
 * records every write and the opened path, and plays back queued input reports. An empty queued
 * entry stands for a time-out and advances the simulated clock. The fixture built on the transport
 * supplies the USBManager and the clock. init() reopens a one-interface device before each test,
 * so queues, counters and the log start empty.
 */
#include "device/USBManager.h"
#include "tests/support/VirtualLinkFixture.h"

#include <QtEndian>
#include <QtTest>

#include <deque>

namespace {
// A transport that records what USBManager hands it and plays back scripted reads.
class ScriptedTransport : public HidTransport {
public:
    // Returned by every enumerate call whatever vendor and product are asked for; reopen() fills
    // it.
    QList<HidDeviceInfo> devices;
    QString openedPath;
    QList<QByteArray> writes;
    int writeResult = 0;          // 0 = the report length
    std::deque<QByteArray> reads; // an empty entry = time-out
    // Counts every read, time-outs included, so a test can prove that a closed link never reaches
    // the transport.
    int readCalls = 0;

    int init() override { return 0; }
    void exit() override {}
    QList<HidDeviceInfo> enumerate(unsigned short, unsigned short) override { return devices; }
    // Never fails: it records the path and hands back the transport itself as a non-null handle.
    HidHandle openPath(const QString& path) override {
        openedPath = path;
        return this;
    }
    int write(HidHandle, const unsigned char* data, size_t length) override {
        writes.append(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(length)));
        // With writeResult 0 the full length is reported as written; any other value, such as -1,
        // is returned as is, while the bytes are still recorded.
        return writeResult != 0 ? writeResult : static_cast<int>(length);
    }
    int read(HidHandle, unsigned char* data, size_t length, int timeoutMs) override {
        ++readCalls;
        // A time-out is either an empty queue or an explicit empty entry; the entry is consumed so
        // that the next read sees the report queued after it.
        if (reads.empty() || reads.front().isEmpty()) {
            if (!reads.empty())
                reads.pop_front();
            // Advances the simulated clock by the requested time-out, or by 1000 ms when it is
            // negative, so tests can measure how long USBManager waited.
            Clock::instance()->sleepMs(timeoutMs < 0 ? 1000 : timeoutMs);
            return 0;
        }
        const QByteArray r = reads.front();
        reads.pop_front();
        // Copies at most the caller's buffer length; a shorter scripted report returns its own
        // size.
        const size_t n = qMin(length, static_cast<size_t>(r.size()));
        memcpy(data, r.constData(), n);
        return static_cast<int>(n);
    }
    void close(HidHandle) override {}

    // Builds a 280-byte input report with no report-ID byte: the echo word at offset 0, five
    // little-endian words at offsets 4..23, and the 256 bytes from offset 24 left as fill. For
    // example, words {0x71,1,2,3,4} arrive as replyCmd 0x71 and replyArg1..4 = 1..4.
    static QByteArray inputReport(quint32 echo, const quint32 (&words)[5], char fill) {
        QByteArray r(280, fill);
        uchar* p = reinterpret_cast<uchar*>(r.data());
        qToLittleEndian(echo, p);
        for (int i = 0; i < 5; ++i)
            qToLittleEndian(words[i], p + 4 + 4 * i);
        return r;
    }
};

// Collects log messages while collect() is installed as the Qt message handler.
QStringList g_log;
void collect(QtMsgType, const QMessageLogContext&, const QString& msg) {
    g_log << msg;
}
} // namespace

// USBManager's packets, counter, interface choice and its behaviour on a
// closed link and on read time-outs.
class TestUsbManager : public QObject {
    Q_OBJECT
    ScriptedTransport hid;
    VirtualLinkFixture link{&hid}; // after hid: USBManager initialises it
    SimulatedClock& clock = link.clock;
    // Shared by all tests, so state such as block.seq and replyCmd carries over unless a test sets
    // it.
    USBManager* const usb = link.usb;

    // Closes first, then replaces the enumerated list with the given paths, all under one vendor
    // and product; an empty list leaves nothing to open.
    void reopen(const QStringList& paths) {
        usb->closeDevice();
        hid.devices.clear();
        for (const QString& p : paths)
            hid.devices.append(HidDeviceInfo{p, 0x284E, 0x8E00, 0, {}, {}});
        usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));
    }

private slots:
    // The log is cleared last, so messages from opening do not count against a test.
    void init() {
        hid.writes.clear();
        hid.reads.clear();
        hid.readCalls = 0;
        hid.writeResult = 0;
        reopen({QStringLiteral("dev:mi_00")});
        QVERIFY(usb->isOpen);
        g_log.clear();
    }

    // Output report of 281 bytes: byte 0 is zero, then seq, cmd and four args as little-endian
    // words at offsets 1..24, then 256 data bytes from offset 25 (1 + 24 + 256). The counter set
    // to 7 goes out on the first report, and the next report carries 8.
    void reportLayout() {
        usb->block.seq = 7;
        usb->setCommand(0x05, 0x11223344, 256, 2, 0xA5A5A5A5);
        unsigned char data[256];
        for (int i = 0; i < 256; ++i)
            data[i] = static_cast<unsigned char>(255 - i);
        QCOMPARE(usb->writeCommandData(data), USBManager::ReportSize);
        usb->setCommand(0x6D);
        usb->writeCommand();
        QCOMPARE(hid.writes.size(), 2);

        const QByteArray& r = hid.writes.at(0);
        QCOMPARE(r.size(), 281);
        const uchar* p = reinterpret_cast<const uchar*>(r.constData());
        QCOMPARE(int(p[0]), 0);
        const quint32 words[6] = {7, 0x05, 0x11223344, 256, 2, 0xA5A5A5A5};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(qFromLittleEndian<quint32>(p + 1 + 4 * i), words[i]);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(p + 25), 256),
                 QByteArray(reinterpret_cast<const char*>(data), 256));

        // The plain send carries the incremented counter and 256 zero bytes.
        const uchar* q = reinterpret_cast<const uchar*>(hid.writes.at(1).constData());
        QCOMPARE(qFromLittleEndian<quint32>(q + 1), 8u);
        // mid(25) is exactly the 256-byte data area, which stays zero even though the previous
        // report carried the 255 - i pattern.
        QCOMPARE(hid.writes.at(1).mid(25), QByteArray(256, '\0'));
    }

    // From 99999 the reports carry 99999, 100000 and then 2, after which the counter holds 3.
    void sequenceWrapsAfter100000() {
        usb->block.seq = 99999;
        for (int i = 0; i < 3; ++i) {
            usb->setCommand(0x6D);
            usb->writeCommand();
        }
        QList<quint32> sent;
        for (const QByteArray& r : hid.writes)
            sent << qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(r.constData()) + 1);
        QCOMPARE(sent, (QList<quint32>{99999, 100000, 2}));
        QCOMPARE(usb->block.seq, 3u);
    }

    // A path containing mi_00 in either case wins wherever it sits in the list. Without one, the
    // last enumerated path is opened, and a single path is opened as it is.
    void interfaceChoice_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("lower-case first") << QStringList{"a&mi_00#x", "a&mi_01#x"} << "a&mi_00#x";
        QTest::newRow("upper-case first") << QStringList{"a&MI_00#x", "a&MI_01#x"} << "a&MI_00#x";
        QTest::newRow("neither: last") << QStringList{"a&mi_02", "a&mi_01", "a&col03"} << "a&col03";
        QTest::newRow("only a later entry has it") << QStringList{"a&mi_01", "a&mi_00"} << "a&mi_00";
        QTest::newRow("single entry") << QStringList{"/dev/hidraw3"} << "/dev/hidraw3";
    }
    void interfaceChoice() {
        QFETCH(QStringList, paths);
        QFETCH(QString, chosen);
        hid.openedPath.clear();
        reopen(paths);
        QCOMPARE(hid.openedPath, chosen);
        QVERIFY(usb->isOpen);
    }

    // With nothing enumerated, openPath is never called and the link stays closed.
    void noDeviceLeavesLinkClosed() {
        hid.openedPath.clear();
        reopen({});
        QVERIFY(!usb->isOpen);
        QVERIFY(hid.openedPath.isEmpty());
    }

    // replyCmd is set to 0x77 so the test can show that no receive, not even the 500 ms blocking
    // one, overwrote it. The send returns -1, and the transport sees no write and no read.
    void closedLinkSendsAndReadsNothing() {
        usb->closeDevice();
        g_log.clear();
        usb->replyCmd = 0x77;
        qInstallMessageHandler(collect);
        usb->setCommand(0x6D);
        const int written = usb->writeCommand();
        usb->getCommand();
        usb->getCommandData();
        usb->getCommandBlocking(500);
        qInstallMessageHandler(nullptr);
        QCOMPARE(written, -1);
        QVERIFY(hid.writes.isEmpty());
        QCOMPARE(hid.readCalls, 0);
        QCOMPARE(usb->replyCmd, 0x77u);
        QVERIFY2(g_log.isEmpty(), qPrintable(g_log.join('\n')));
    }

    // One failed write marks the link closed. The next writeCommand returns -1 without reaching
    // the transport, so writes stays at 1 although writeResult was reset, and only a reopen makes
    // the link usable again.
    void failedWriteClosesTheLinkLogically() {
        hid.writeResult = -1;
        usb->setCommand(0x6D);
        QCOMPARE(usb->writeCommand(), -1);
        QVERIFY(!usb->isOpen);
        hid.writeResult = 0;
        QCOMPARE(usb->writeCommand(), -1);
        QCOMPARE(hid.writes.size(), 1);
        // Opening again makes it usable.
        reopen({QStringLiteral("dev:mi_00")});
        QVERIFY(usb->writeCommand() > 0);
    }

    // The first read fills replyCmd, the args and the 256-byte replyData. On the following
    // time-out only replyCmd is zeroed, while the args and data keep their values. The wait on the
    // simulated clock equals ReceiveTimeoutMs.
    void receiveTimeOutKeepsThePreviousReply() {
        hid.reads.push_back(ScriptedTransport::inputReport(9, {0x71, 1, 2, 3, 4}, char(0x5A)));
        hid.reads.push_back(QByteArray());
        usb->getCommandData();
        QCOMPARE(usb->replyCmd, 0x71u);
        QCOMPARE(usb->replyArg4, 4u);
        QCOMPARE(int(usb->replyData[255]), 0x5A);

        const qint64 before = clock.nowMs();
        usb->getCommandData();
        QCOMPARE(clock.nowMs() - before, qint64(USBManager::ReceiveTimeoutMs));
        QCOMPARE(usb->replyCmd, 0u);
        QCOMPARE(usb->replyArg1, 1u);
        QCOMPARE(usb->replyArg2, 2u);
        QCOMPARE(usb->replyArg3, 3u);
        QCOMPARE(usb->replyArg4, 4u);
        QCOMPARE(int(usb->replyData[0]), 0x5A);
    }

    // getCommand takes replyCmd 0x6D from the second report but leaves replyData holding the first
    // report's 0x11 fill.
    void plainReceiveDoesNotTouchTheDataBlock() {
        hid.reads.push_back(ScriptedTransport::inputReport(1, {0x01, 0, 0, 0, 0}, char(0x11)));
        hid.reads.push_back(ScriptedTransport::inputReport(2, {0x6D, 0, 1, 0, 0}, char(0x22)));
        usb->getCommandData();
        usb->getCommand();
        QCOMPARE(usb->replyCmd, 0x6Du);
        QCOMPARE(int(usb->replyData[0]), 0x11);
    }

    // Each empty read sleeps its own time-out, or 1000 ms if it is negative. A total under 850 ms
    // therefore shows that USBManager passes bounded time-outs. In the second call, a queued
    // time-out is followed by a report that must still be returned.
    void blockingReceiveIsBoundedByTheCallersTime() {
        const qint64 before = clock.nowMs();
        usb->getCommandBlocking(750);
        QCOMPARE(usb->replyCmd, 0u);
        const qint64 waited = clock.nowMs() - before;
        QVERIFY2(waited >= 750 && waited < 850, qPrintable(QString::number(waited)));

        hid.reads.push_back(QByteArray());
        hid.reads.push_back(ScriptedTransport::inputReport(3, {0x05, 0x100, 0, 0, 0}, 0));
        usb->getCommandBlocking(10000);
        QCOMPARE(usb->replyCmd, 0x05u);
        QCOMPARE(usb->replyArg1, 0x100u);
    }
};

QTEST_GUILESS_MAIN(TestUsbManager)
#include "tst_usbmanager.moc"
