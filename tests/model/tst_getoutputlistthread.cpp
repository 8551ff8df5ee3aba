/*
 * Runs GetOutPutListThread against the virtual transmitter of ModelTestRig and checks the model
 * list it leaves in DataManager. The checks cover display order from the order table, computed
 * capacity, asking again after a name reply for the wrong slot, raw name bytes, and the single
 * error message each failure ends with. runWorker gathers the worker's errors, successes and
 * progress. rig.sent lists the commands the transmitter received. Each test builds a fresh rig,
 * which resets DataManager and opens the link with the receiver off.
 */
#include "model/GetOutPutListThread.h"
#include "tests/model/ModelTestRig.h"

#include <QtTest>

namespace {
// Renders an entry as slot/used/name so that whole lists compare as strings; free positions show
// as 127/0.
QString entryText(const ModelListEntry& e) {
    return QStringLiteral("%1/%2/%3").arg(e.slot).arg(e.used).arg(e.name);
}
QStringList listText() {
    QStringList out;
    for (const ModelListEntry& e : DataManager::instance()->modelList)
        out << entryText(e);
    return out;
}
} // namespace

class TestGetOutPutListThread : public QObject {
    Q_OBJECT
private slots:
    // Each order byte gives one display row. 0x7F, or a byte naming a slot that does not exist
    // (0x09 with four slots), gives a free position. Bit 7 is dropped, so 0x83 shows slot 3 and
    // 0x81 shows slot 1. When 0x76 goes unanswered, slot order is used and no error is reported.
    void displayOrder_data() {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no order table: slot order")
            << QByteArray() << QStringList{"0/1/MODEL 01", "1/1/MODEL 02", "2/1/MODEL 03", "3/1/MODEL 04"};
        QTest::newRow("free positions")
            << QByteArray("\x02\x00\x7F\x01\x7F", 5)
            << QStringList{"2/1/MODEL 03", "0/1/MODEL 01", "127/0/MODEL 03", "1/1/MODEL 02", "127/0/"};
        QTest::newRow("bit 7 of import orders masked")
            << QByteArray("\x83\x81", 2) << QStringList{"3/1/MODEL 04", "1/1/MODEL 02"};
        QTest::newRow("byte naming no slot is a free position")
            << QByteArray("\x09\x00", 2) << QStringList{"127/0/MODEL 01", "0/1/MODEL 01"};
    }
    void displayOrder() {
        QFETCH(QByteArray, order);
        QFETCH(QStringList, expected);
        ModelTestRig rig;
        // Four models of length 0x300 with system data of 0x120, the same argument order as in
        // capacity().
        rig.memory()->configure(4, 0x300, 0x120);
        if (order.isEmpty())
            rig.memory()->faults.unansweredCommands = {0x76}; // no reply: not an error
        else
            rig.memory()->order = order;
        GetOutPutListThread worker;
        const WorkerReport r = runWorker(worker);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.successes, QStringList{QString()});
        QCOMPARE(listText(), expected);
        // Two zeros, then one step of 100 / 4 = 25 for each of the four slots.
        QCOMPARE(r.progress, (QList<int>{0, 0, 25, 50, 75, 100}));
        QCOMPARE(rig.vt.linkMode(), 4u);
    }

    // The capacity rows fit (total - system) / length rounded down, with 0 for a zero length. For
    // example, (0x1000 - 0x120) / 0x300 = 3808 / 768 gives 4, and (0x420 - 0x120) / 0x300 gives
    // exactly 1.
    void capacity_data() {
        QTest::addColumn<quint32>("total");
        QTest::addColumn<quint32>("system");
        QTest::addColumn<quint32>("length");
        QTest::addColumn<int>("capacity");
        QTest::newRow("truncated") << 0x1000u << 0x120u << 0x300u << 4;
        QTest::newRow("exact") << 0x420u << 0x120u << 0x300u << 1;
        QTest::newRow("model length 0") << 0x1000u << 0x120u << 0u << 0;
    }
    void capacity() {
        QFETCH(quint32, total);
        QFETCH(quint32, system);
        QFETCH(quint32, length);
        QFETCH(int, capacity);
        ModelTestRig rig;
        rig.memory()->configure(2, length, system);
        rig.memory()->totalLength = total;
        GetOutPutListThread worker;
        const WorkerReport r = runWorker(worker);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(DataManager::instance()->modelCapacity, capacity);
    }

    // The first answer to slot 0's name query describes slot 1. The worker must reject it and ask
    // again, so two queries carry arg2 0, and slot 0 still ends up named MODEL 01.
    void staleNameReplyIsAskedAgain() {
        ModelTestRig rig;
        rig.memory()->configure(6, 0x100, 0x10);
        rig.memory()->faults.wrongSlotReplies = 1; // slot 0 is first answered for slot 1
        GetOutPutListThread worker;
        const WorkerReport r = runWorker(worker);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(DataManager::instance()->modelList.size(), 6);
        QCOMPARE(DataManager::instance()->modelList.at(0).name, QStringLiteral("MODEL 01"));
        int slot0Queries = 0;
        for (const VirtualCommand& c : rig.sent(0x6A, 0))
            slot0Queries += c.arg2 == 0 ? 1 : 0;
        QCOMPARE(slot0Queries, 2);
    }

    // An empty transmitter replaces the previous list with an empty one, still reports one
    // success, and sends one 0x76 but no 0x6A name query.
    void noModels() {
        ModelTestRig rig;
        rig.memory()->configure(0, 0x100, 0x10);
        DataManager::instance()->modelList = {ModelListEntry{QStringLiteral("old"), 1, 1, "old"}};
        GetOutPutListThread worker;
        const WorkerReport r = runWorker(worker);
        QCOMPARE(r.successes.size(), 1);
        QCOMPARE(listText(), QStringList());
        QVERIFY(rig.sent(0x6A).isEmpty());
        QCOMPARE(rig.sent(0x76).size(), 1);
    }

    // nameBytes keeps non-ASCII bytes unchanged, ends at the first zero byte (AB), and is cut to
    // the 20-byte field (30 Z's become 20).
    void namesKeepTheirBytes() {
        ModelTestRig rig;
        rig.memory()->configure(3, 0x100, 0x10);
        const QByteArray gbk("\xC4\xA3\xD0\xCD\xB7\xC9\xBB\xFA", 8);
        rig.memory()->modelSlots[0].name = gbk;
        // garbage after the zero byte, and a length beyond the 20-byte field
        rig.memory()->modelSlots[1].name = QByteArray("AB\0garbage", 10);
        rig.memory()->modelSlots[2].name = QByteArray(30, 'Z');
        GetOutPutListThread worker;
        QCOMPARE(runWorker(worker).errors, QStringList());
        const QList<ModelListEntry>& list = DataManager::instance()->modelList;
        QCOMPARE(list.at(0).nameBytes, gbk);
        QCOMPARE(list.at(1).nameBytes, QByteArray("AB"));
        QCOMPARE(list.at(1).name, QStringLiteral("AB"));
        QCOMPARE(list.at(2).nameBytes, QByteArray(20, 'Z'));
    }

    // Sixty slots all shown as slot 5: the list is capped at 50 rows, and the last row still
    // carries slot 5's name, MODEL 06.
    void orderTableLongerThanField() {
        ModelTestRig rig;
        rig.memory()->configure(60, 0x10, 0x10);
        rig.memory()->order = QByteArray(60, '\x05');
        GetOutPutListThread worker;
        QCOMPARE(runWorker(worker).errors, QStringList());
        const QList<ModelListEntry>& list = DataManager::instance()->modelList;
        QCOMPARE(list.size(), 50);
        QCOMPARE(list.last().slot, 5);
        QCOMPARE(list.last().name, QStringLiteral("MODEL 06"));
    }

    // Four faults: a receiver present, no replies at all, command 0x64 unanswered, and 0x6A
    // unanswered. The last three end with the same time-out message.
    void failures_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("receiver switched on") << 0 << QStringLiteral("请关闭接收机再操作");
        QTest::newRow("silent transmitter") << 1 << QStringLiteral("未接收到遥控器返回数据，等待超时!");
        QTest::newRow("no memory layout") << 2 << QStringLiteral("未接收到遥控器返回数据，等待超时!");
        QTest::newRow("a slot's name missing") << 3 << QStringLiteral("未接收到遥控器返回数据，等待超时!");
    }
    void failures() {
        QFETCH(int, fault);
        QFETCH(QString, message);
        ModelTestRig rig;
        rig.memory()->configure(4, 0x100, 0x10);
        switch (fault) {
        case 0:
            rig.vt.identity()->receiverPresent = true;
            break;
        case 1:
            rig.silence();
            break;
        case 2:
            rig.memory()->faults.unansweredCommands = {0x64};
            break;
        case 3:
            rig.memory()->faults.unansweredCommands = {0x6A};
            break;
        }
        GetOutPutListThread worker;
        const WorkerReport r = runWorker(worker);
        QCOMPARE(r.errors, QStringList{message});
        QCOMPARE(r.successes, QStringList());
        // The receiver check stops the worker before any name query is sent.
        if (fault == 0)
            QVERIFY(rig.sent(0x6A).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGetOutPutListThread)
#include "tst_getoutputlistthread.moc"
