#include "virtualtx/VirtualModelMemory.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

class TestVirtualModelMemory : public QObject {
    Q_OBJECT
private slots:
    void stateFileKeepsTheMemory() {
        VirtualTransmitter a;
        VirtualModelMemory* m = a.module<VirtualModelMemory>();
        QVERIFY(m);
        m->configure(5, 0x123, 0x45);
        m->layoutA = 0xDEADBEEF;
        m->totalLength = 0x9999;
        m->modelSlots[1].name = QByteArray("\xC4\xA3\xFF", 3);
        m->modelSlots[4].data[0x122] = '\xFF';
        m->systemData[0] = '\0';
        m->order = QByteArray("\x84\x7F\x00", 3);
        m->storeBusyAnswers = 3;
        m->faults.lostChunkRegion = 6;
        m->faults.unansweredCommands = {0x76};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("state.json"));
        QVERIFY(a.saveStateFile(path));

        VirtualTransmitter b;
        QString error;
        QVERIFY2(b.loadStateFile(path, &error), qPrintable(error));
        const VirtualModelMemory* n = b.module<VirtualModelMemory>();
        QCOMPARE(n->modelCount, 5);
        QCOMPARE(n->modelLength, 0x123u);
        QCOMPARE(n->systemDataLength, 0x45u);
        QCOMPARE(n->layoutA, 0xDEADBEEFu);
        QCOMPARE(n->totalLength, 0x9999u);
        QCOMPARE(n->layoutBlock(), m->layoutBlock());
        QCOMPARE(n->systemData, m->systemData);
        for (int s = 0; s < 5; ++s) {
            QCOMPARE(n->modelSlots[s].data, m->modelSlots[s].data);
            QCOMPARE(n->modelSlots[s].name, m->modelSlots[s].name);
        }
        QCOMPARE(n->order, m->order);
        QCOMPARE(n->storeBusyAnswers, 3);
        QCOMPARE(n->faults.lostChunkRegion, 6);
        QCOMPARE(n->faults.unansweredCommands, QVector<quint32>{0x76});
    }

    void handWrittenState() {
        // Text names and short data are accepted; missing bytes are filled.
        const QJsonObject root{
            {QStringLiteral("modelMemory"),
             QJsonObject{{QStringLiteral("modelCount"), 2},
                         {QStringLiteral("modelLength"), 8},
                         {QStringLiteral("systemDataLength"), 4},
                         {QStringLiteral("slots"),
                          QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("GLIDER")},
                                                 {QStringLiteral("dataBase64"), QStringLiteral("AQID")}}}}}}};
        VirtualTransmitter tx;
        QVERIFY(tx.loadState(root));
        const VirtualModelMemory* m = tx.module<VirtualModelMemory>();
        QCOMPARE(m->modelSlots[0].name, QByteArray("GLIDER"));
        QCOMPARE(m->modelSlots[0].data.size(), 8);
        QCOMPARE(m->modelSlots[0].data.left(3), QByteArray("\x01\x02\x03"));
        QCOMPARE(m->modelSlots[1].data.size(), 8);
        QCOMPARE(m->systemData.size(), 4);
        QCOMPARE(m->totalLength, 4u + 2 * 8);

        const QJsonObject bad{{QStringLiteral("modelMemory"), QJsonObject{{QStringLiteral("modelCount"), 300}}}};
        QString error;
        QVERIFY(!tx.loadState(bad, &error));
        QVERIFY(error.contains(QStringLiteral("modelCount")));
    }
};

QTEST_GUILESS_MAIN(TestVirtualModelMemory)
#include "tst_virtualmodelmemory.moc"
