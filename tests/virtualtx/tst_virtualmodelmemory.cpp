/*
 * Tests the virtual transmitter's model memory through the USB link. An import header must be
 * accepted before any data or name write, and data arrives in 256-byte chunks checked against the
 * region sizes. A completed store ends the import. init() sets up 3 models of 0x2A0 bytes and
 * 0x120 bytes of system data in link mode 4. The helpers return replyArg1, where 1 means taken and
 * 0xFF refused, or -1 when no matching reply came. The last tests check that the state file and
 * hand-written JSON restore the memory.
 */
#include "device/USBManager.h"
#include "tests/support/VirtualLinkFixture.h"
#include "virtualtx/VirtualModelMemory.h"
#include "virtualtx/VirtualTransmitter.h"
#include <QtEndian>

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

class TestVirtualModelMemory : public QObject, private VirtualLinkFixture {
    Q_OBJECT

    VirtualModelMemory* memory() const { return vt.module<VirtualModelMemory>(); }
    // One exchange with a data block; returns replyArg1 of the answer (-1 = no answer).
    qint64 exchange(quint32 cmd, quint32 a1, quint32 a2, quint32 a3, quint32 a4, const QByteArray& data) {
        // Pads the data to one 256-byte block, and clears replyCmd so that an old reply is not
        // counted.
        QByteArray block = data.left(256);
        block.append(QByteArray(256 - block.size(), '\0'));
        usb->replyCmd = 0;
        usb->setCommand(cmd, a1, a2, a3, a4);
        usb->writeCommandData(reinterpret_cast<const uchar*>(block.constData()));
        // A single read with no polling, so the answer must already be there after the write.
        usb->getCommand();
        // A reply to a different command also counts as no answer.
        return usb->replyCmd == cmd ? qint64(usb->replyArg1) : -1;
    }
    qint64 header(quint32 layoutA, quint32 layoutB, quint32 modelLength) {
        QByteArray length(4, '\0');
        // The model length goes little-endian into the first four data bytes of the header
        // command.
        qToLittleEndian(modelLength, reinterpret_cast<uchar*>(length.data()));
        // Layout words A and B go in the second and fourth arguments, around a fixed third
        // argument.
        return exchange(0x64, 1, layoutA, 0x8E77, layoutB, length);
    }
    qint64 writeChunk(quint32 region, quint32 offset, quint32 length, const QByteArray& data) {
        return exchange(0x69, 1, region, offset, length, data);
    }

private slots:
    void init() {
        QVERIFY(openFresh());
        // Sets up 3 model slots of 0x2A0 bytes and 0x120 bytes of system data, which the chunk
        // rows below assume.
        memory()->configure(3, 0x2A0, 0x120);
        vt.setLinkMode(4);
    }

    void importHeaderComesFirstAndMustFit_data() {
        QTest::addColumn<int>("change"); // 0 fits, 1 layout A, 2 layout B, 3 model length, -1 no header
        QTest::newRow("fitting header") << 0;
        QTest::newRow("no header") << -1;
        QTest::newRow("other layout word A") << 1;
        QTest::newRow("other layout word B") << 2;
        QTest::newRow("other model length") << 3;
    }
    void importHeaderComesFirstAndMustFit() {
        QFETCH(int, change);
        VirtualModelMemory* m = memory();
        if (change >= 0) {
            // Each row changes one header field by 1, or the model length by 256, so only row 0
            // matches the configured memory.
            const qint64 answer = header(m->layoutA + (change == 1), m->layoutB + (change == 2),
                                         m->modelLength + (change == 3 ? 256 : 0));
            // A header that does not fit is answered with 0xFF.
            QCOMPARE(answer, change == 0 ? 1 : 0xFF);
        }
        const bool taken = change == 0;
        const QByteArray before = m->modelSlots[1].data;
        // Region 3 is model slot 1. This chunk and the 0x6A name write are taken only after a
        // fitting header.
        QCOMPARE(writeChunk(3, 0, 256, QByteArray(256, 'x')), taken ? 1 : 0xFF);
        QCOMPARE(exchange(0x6A, 1, 1, 20, 0, QByteArray("NEW")), taken ? 1 : 0xFF);
        QCOMPARE(m->modelSlots[1].data.left(256) == QByteArray(256, 'x'), taken);
        // Only the first 256 bytes change, and the rest of the slot is kept.
        QCOMPARE(m->modelSlots[1].data.mid(256), before.mid(256));
        QCOMPARE(m->modelSlots[1].name, taken ? QByteArray("NEW") : QByteArray("MODEL 02"));
        // Each refused write is counted, two here.
        QCOMPARE(m->refusedWrites, taken ? 0 : 2);
        if (!taken)
            return;
        // A completed store ends the import: the next one announces itself again.
        usb->setCommand(0x6B);
        // The store command 0x6B is written and its answer read. After it a chunk is refused until
        // a new header comes.
        usb->writeCommand();
        usb->getCommand();
        QCOMPARE(m->storeCount, 1);
        QCOMPARE(writeChunk(3, 256, 256, QByteArray(256, 'y')), 0xFF);
    }

    void dataWritesAreChunksAsTheHostSendsThem_data() {
        QTest::addColumn<quint32>("region");
        QTest::addColumn<quint32>("offset");
        QTest::addColumn<quint32>("length");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("taken");
        const QByteArray full(256, 'a');
        QByteArray tail(160, 'b'); // 0x2A0 = 2 * 256 + 160
        QTest::newRow("first chunk") << 2u << 0u << 256u << full << true;
        // The last chunk of a model region holds 672 - 512 = 160 bytes.
        QTest::newRow("last chunk, zero-filled") << 2u << 512u << 160u << tail << true;
        // System data of 0x120 = 288 bytes ends with a 32-byte chunk at offset 256.
        QTest::newRow("system data's last chunk") << 1u << 256u << 32u << QByteArray(32, 'c') << true;
        QTest::newRow("offset not on a chunk") << 2u << 100u << 256u << full << false;
        QTest::newRow("short chunk that is not the last") << 2u << 256u << 100u << QByteArray(100, 'd') << false;
        QTest::newRow("last chunk longer than the rest") << 2u << 512u << 256u << full << false;
        // Only zeros may follow the given length in the block, so trailing bytes refuse the chunk.
        QTest::newRow("last chunk with bytes after its length") << 2u << 512u << 160u << tail + "junk" << false;
        QTest::newRow("empty chunk") << 2u << 0u << 0u << QByteArray() << false;
        // Offset 768 lies past the 672 bytes of a model region.
        QTest::newRow("chunk beyond the region") << 2u << 768u << 256u << full << false;
        // With 3 models only regions 2 to 4 exist, so region 9 has no slot.
        QTest::newRow("region without a slot") << 9u << 0u << 256u << full << false;
    }
    void dataWritesAreChunksAsTheHostSendsThem() {
        QFETCH(quint32, region);
        QFETCH(quint32, offset);
        QFETCH(quint32, length);
        QFETCH(QByteArray, data);
        QFETCH(bool, taken);
        VirtualModelMemory* m = memory();
        // Every row starts from an accepted header.
        QCOMPARE(header(m->layoutA, m->layoutB, m->modelLength), qint64(1));
        const QByteArray system = m->systemData;
        QVector<QByteArray> models;
        for (const auto& s : m->modelSlots)
            models << s.data;
        QCOMPARE(writeChunk(region, offset, length, data), taken ? 1 : 0xFF);
        // Region 1 is systemData and region n from 2 up is modelSlots[n - 2]. A taken chunk
        // replaces length bytes at offset, and a refused one leaves every region as it was.
        QByteArray expected = region == 1 ? system : models.value(int(region) - 2);
        if (taken)
            expected.replace(int(offset), int(length), data.left(int(length)));
        QCOMPARE(m->systemData, region == 1 ? expected : system);
        for (int s = 0; s < models.size(); ++s)
            QCOMPARE(m->modelSlots[s].data, quint32(s) + 2 == region ? expected : models.at(s));
    }

    void stateFileKeepsTheMemory() {
        VirtualTransmitter a;
        VirtualModelMemory* m = a.module<VirtualModelMemory>();
        QVERIFY(m);
        // Sets 5 slots of 0x123 bytes and 0x45 bytes of system data; index 0x122 is the last byte
        // of a slot.
        m->configure(5, 0x123, 0x45);
        m->layoutA = 0xDEADBEEF;
        m->totalLength = 0x9999;
        // A name with bytes above 0x7F must come back from the file unchanged.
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
        // The reloaded layout block must match byte for byte.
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
        // Only one slot is given, with 3 bytes. The loader fills it to the modelLength of 8 and
        // creates the second slot.
        QVERIFY(tx.loadState(root));
        const VirtualModelMemory* m = tx.module<VirtualModelMemory>();
        QCOMPARE(m->modelSlots[0].name, QByteArray("GLIDER"));
        QCOMPARE(m->modelSlots[0].data.size(), 8);
        QCOMPARE(m->modelSlots[0].data.left(3), QByteArray("\x01\x02\x03"));
        QCOMPARE(m->modelSlots[1].data.size(), 8);
        QCOMPARE(m->systemData.size(), 4);
        // totalLength is derived as systemDataLength plus modelCount times modelLength: 4 + 2 * 8
        // = 20.
        QCOMPARE(m->totalLength, 4u + 2 * 8);

        // A modelCount of 300 is refused, and the error names the key.
        const QJsonObject bad{{QStringLiteral("modelMemory"), QJsonObject{{QStringLiteral("modelCount"), 300}}}};
        QString error;
        QVERIFY(!tx.loadState(bad, &error));
        QVERIFY(error.contains(QStringLiteral("modelCount")));
    }
};

QTEST_GUILESS_MAIN(TestVirtualModelMemory)
#include "tst_virtualmodelmemory.moc"
