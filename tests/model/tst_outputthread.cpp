/*
 * Tests OutputThread's export against a virtual transmitter. chooseSlots runs GetOutPutListThread
 * to fill DataManager::modelList, then narrows exportList to the chosen slots. OutputThread reads
 * those slots, and the system data only when every model is chosen, then writes a file that
 * ModelFile::parse reads back. As the size checks show, the file is model data, then any system
 * data, then a 3624-byte index block. Failure rows check that an earlier file is left as it was
 * and that no new file appears.
 */
#include "model/GetOutPutListThread.h"
#include "model/OutputThread.h"
#include "tests/model/ModelTestRig.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readFile;

namespace {
// Reads the model directory, then chooses the models of these slots.
void chooseSlots(const QList<int>& chosen) {
    // Only used entries are kept, and they stay in modelList order, so {3, 1} exports slot 1
    // before slot 3.
    GetOutPutListThread list;
    QCOMPARE(runWorker(list).errors, QStringList());
    DataManager* dm = DataManager::instance();
    dm->exportList.clear();
    for (const ModelListEntry& e : dm->modelList)
        if (e.used && chosen.contains(e.slot))
            dm->exportList.append(e);
}
} // namespace

class TestOutputThread : public QObject {
    Q_OBJECT
private slots:
    void exportsEveryModelWithSystemData() {
        ModelTestRig rig;
        VirtualModelMemory* mem = rig.memory();
        mem->configure(4, 0x300, 0x120);
        mem->modelSlots[2].name = QByteArray("\xC4\xA3\xD0\xCD", 4); // 8-bit local text
        chooseSlots({0, 1, 2, 3});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("all.kvdll"));
        OutputThread worker(path);
        const WorkerReport r = runWorker(worker);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.successes, QStringList{QStringLiteral("导出模型文件成功")});
        // Four models step by 25 from 0 to 100, then 95 and 100 come from writing the file.
        QCOMPARE(r.progress, (QList<int>{0, 25, 50, 75, 100, 95, 100}));
        QCOMPARE(rig.vt.linkMode(), 3u);

        const QByteArray bytes = readFile(path);
        // 4 * 0x300 + 0x120 + 3624 = 3072 + 288 + 3624 = 6984 bytes.
        QCOMPARE(bytes.size(), 4 * 0x300 + 0x120 + 3624);
        ModelFile file;
        QVERIFY(ModelFile::parse(bytes, &file));
        QCOMPARE(file.productId, 0x8E00u);
        QCOMPARE(file.layoutA, mem->layoutA);
        QCOMPARE(file.layoutB, mem->layoutB);
        QCOMPARE(file.layoutC, mem->layoutC);
        QCOMPARE(file.systemData, mem->systemData);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(file.model(k), mem->modelSlots[k].data);
            QCOMPARE(file.records[k].name, mem->modelSlots[k].name);
            QCOMPARE(file.records[k].nameLength, quint32(mem->modelSlots[k].name.size()));
            // Offsets are positions in the file's model data, so slot k lands at k * 0x300.
            QCOMPARE(file.records[k].offset, quint32(k * 0x300));
        }
    }

    void partialExportHasNoSystemData() {
        ModelTestRig rig;
        rig.memory()->configure(4, 0x300, 0x120);
        chooseSlots({3, 1});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("part.kvdll"));
        OutputThread worker(path);
        QCOMPARE(runWorker(worker).errors, QStringList());
        const QByteArray bytes = readFile(path);
        // Without system data the size is 2 * 0x300 + 3624 = 5160 bytes.
        QCOMPARE(bytes.size(), 2 * 0x300 + 3624);
        const QByteArray idx = bytes.right(3624);
        // The test treats index bytes 20..23 as the system data length, and the records as 36
        // bytes each starting at 24; after two records, everything to the end must be zero.
        QCOMPARE(idx.mid(20, 4), QByteArray(4, '\0'));
        QCOMPARE(idx.mid(24 + 2 * 36), QByteArray(3624 - 24 - 2 * 36, '\0'));
        ModelFile file;
        QVERIFY(ModelFile::parse(bytes, &file));
        // model-list order, each with the slot it came from
        QCOMPARE(file.records[0].slot, 1u);
        QCOMPARE(file.records[1].slot, 3u);
        QCOMPARE(file.model(1), rig.memory()->modelSlots[3].data);
        QVERIFY(rig.sent(0x69).count() > 0);
        for (const VirtualCommand& c : rig.sent(0x69))
            QVERIFY(c.arg2 != 1); // the system data region is never read
    }

    void chunksAndRetries() {
        ModelTestRig rig;
        // A 0x2A0-byte model is read in chunks of 256, 256 and 160 bytes (672 - 512).
        rig.memory()->configure(2, 0x2A0, 0x10);
        chooseSlots({0}); // a partial export: model chunks only
        rig.memory()->faults.wrongOffsetReplies = 2; // the first two answers name another offset
        rig.vt.clearCommandLog();
        QTemporaryDir dir;
        OutputThread worker(dir.filePath(QStringLiteral("one.kvdll")));
        QCOMPARE(runWorker(worker).errors, QStringList());
        QList<QPair<quint32, quint32>> requests;
        for (const VirtualCommand& c : rig.sent(0x69))
            if (c.arg2 == 2)
                requests.append({c.arg3, c.arg4});
        // offset 0 asked three times (two answers ignored), then 256 and 512
        const QList<QPair<quint32, quint32>> expected{{0, 256}, {0, 256}, {0, 256}, {256, 256}, {512, 160}};
        QCOMPARE(requests, expected);
        ModelFile file;
        QVERIFY(ModelFile::parse(readFile(dir.filePath(QStringLiteral("one.kvdll"))), &file));
        QCOMPARE(file.model(0), rig.memory()->modelSlots[0].data);
    }

    void slowAnswers_data() {
        QTest::addColumn<int>("ackMs");
        QTest::addColumn<bool>("firstModelChunkLost");
        QTest::addColumn<bool>("succeeds");
        for (int ackMs : {150, 250, 600}) {
            QTest::addRow("answers after %d ms", ackMs) << ackMs << false << true;
            QTest::addRow("answers after %d ms, first model chunk lost", ackMs) << ackMs << true << false;
        }
        // Delays up to 600 ms succeed, but 1200 ms exceeds the time allowed for one chunk and the
        // export must fail.
        QTest::newRow("answers after the chunk's window") << 1200 << false << false;
    }
    void slowAnswers() {
        QFETCH(int, ackMs);
        QFETCH(bool, firstModelChunkLost);
        QFETCH(bool, succeeds);
        ModelTestRig rig;
        VirtualModelMemory* mem = rig.memory();
        mem->configure(3, 0x300, 0x80); // one-chunk system data: its late answers carry offset 0
        chooseSlots({0, 1, 2});
        mem->chunkAckMs = ackMs;
        // With the first model chunk lost, only the late system-data answer at offset 0 could seem
        // to supply it, and the export must fail rather than accept it.
        if (firstModelChunkLost) {
            mem->faults.lostChunkRegion = 2;
            mem->faults.lostChunkOffset = 0;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("slow.kvdll"));
        OutputThread worker(path);
        const WorkerReport r = runWorker(worker);
        QCOMPARE(r.messages(), 1);
        if (!succeeds) {
            QCOMPARE(r.errors, QStringList{QStringLiteral("USB线已断开，请检查连接")});
            // A failed export leaves no file behind.
            QVERIFY(!QFile::exists(path));
            return;
        }
        QCOMPARE(r.errors, QStringList());
        ModelFile file;
        QVERIFY(ModelFile::parse(readFile(path), &file));
        QCOMPARE(file.systemData, mem->systemData);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(file.model(k), mem->modelSlots[k].data);
    }

    // Contents a state file can give and the default pattern never holds.
    void stateFileContents_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("nameField");
        QTest::addColumn<QString>("message"); // empty = exported
        const QByteArray ff20(20, char(0xFF));
        QByteArray mixed = VirtualModelMemory::pattern(7, 0x120);
        // Setting every third byte to 0xFF places 0xFF throughout without ever forming a long run
        // of it.
        for (int i = 0; i < mixed.size(); i += 3)
            mixed[i] = char(0xFF);
        QTest::newRow("0xFF throughout the data") << mixed << QByteArray("PLANE") << QString();
        QTest::newRow("20 bytes 0xFF at the start") << ff20 + mixed.mid(20) << QByteArray("PLANE") << QString();
        QTest::newRow("second chunk starting with 20 bytes 0xFF")
            << mixed.left(256) + ff20 + '\x01' + mixed.mid(277) << QByteArray("PLANE") << QString();
        QTest::newRow("name with bytes after its zero")
            << mixed << QByteArray("AB\0garbage", 10) << QString();
        QTest::newRow("name field of 20 bytes without zero")
            << mixed << QByteArray("TWENTY-BYTE-NAME-XYZ") << QString();
        QTest::newRow("name field starting with zero") << mixed << QByteArray("\0XY", 3) << QString();
        // The protocol's mark of a broken link: the reader cannot tell it from such data.
        const QString broken = QStringLiteral("通信超时，请重启遥控器再试！超时后USB通信数据会出错，重启才可修复此错误！");
        // Twenty leading 0xFF bytes export fine, but twenty-one are treated as a broken link.
        QTest::newRow("21 bytes 0xFF at the start") << ff20 + char(0xFF) + mixed.mid(21) << QByteArray("PLANE") << broken;
        // The second chunk is 0x120 - 256 = 32 bytes, all 0xFF here.
        QTest::newRow("second chunk all 0xFF") << mixed.left(256) + QByteArray(0x20, char(0xFF)) << QByteArray("PLANE")
                                               << broken;
    }
    void stateFileContents() {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, nameField);
        QFETCH(QString, message);
        ModelTestRig rig;
        // The state holds two slots of 0x120 bytes with 0x10 bytes of system data, and gives slot
        // 0 the row's data and name field.
        const QJsonObject state{
            {QStringLiteral("receiver"), QJsonObject{{QStringLiteral("present"), false}}},
            {QStringLiteral("modelMemory"),
             QJsonObject{{QStringLiteral("modelCount"), 2},
                         {QStringLiteral("modelLength"), 0x120},
                         {QStringLiteral("systemDataLength"), 0x10},
                         {QStringLiteral("slots"),
                          QJsonArray{QJsonObject{{QStringLiteral("dataBase64"), QString::fromLatin1(data.toBase64())},
                                                 {QStringLiteral("nameBase64"),
                                                  QString::fromLatin1(nameField.toBase64())}}}}}}};
        QString error;
        QVERIFY2(rig.vt.loadState(state, &error), qPrintable(error));
        QCOMPARE(rig.memory()->modelSlots[0].data, data);
        QCOMPARE(rig.memory()->modelSlots[0].name, nameField);
        chooseSlots({0});
        // The expected name stops at the first zero, or takes all 20 bytes when there is none.
        // "AB\0garbage" gives "AB".
        const QByteArray name = nameField.left(nameField.indexOf('\0') < 0 ? 20 : nameField.indexOf('\0'));
        QCOMPARE(DataManager::instance()->modelList.value(0).nameBytes, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edge.kvdll"));
        OutputThread worker(path);
        const WorkerReport r = runWorker(worker);
        if (!message.isEmpty()) {
            QCOMPARE(r.errors, QStringList{message});
            return;
        }
        QCOMPARE(r.errors, QStringList());
        ModelFile file;
        QVERIFY(ModelFile::parse(readFile(path), &file));
        QCOMPARE(file.model(0), data);
        QCOMPARE(file.records[0].name, name); // up to the zero; the length is the answer's
        // The stored length is the whole field's size, e.g. 10 for "AB\0garbage", even though the
        // name stops at "AB".
        QCOMPARE(file.records[0].nameLength, quint32(nameField.size()));
    }

    void failures_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("previousFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("receiver switched on") << 0 << false << QStringLiteral("请关闭接收机再操作!");
        QTest::newRow("silent transmitter") << 1 << true << QStringLiteral("未接收到遥控器返回数据，等待超时!");
        QTest::newRow("export mode refused")
            << 2 << false << QStringLiteral("刷新失败！未进入模型导出模式！未接收到遥控器返回数据，等待超时!");
        QTest::newRow("no memory layout") << 3 << true << QStringLiteral("USB线已断开，请检查连接");
        QTest::newRow("system data chunk never comes") << 4 << false << QStringLiteral("USB线已断开，请检查连接");
        QTest::newRow("model chunk never comes") << 5 << true << QStringLiteral("USB线已断开，请检查连接");
        QTest::newRow("model data starts with 21 x 0xFF")
            << 6 << true
            << QStringLiteral("通信超时，请重启遥控器再试！超时后USB通信数据会出错，重启才可修复此错误！");
        QTest::newRow("file cannot be written") << 7 << false << QStringLiteral("数据意外错误，请重新导出!");
    }
    void failures() {
        QFETCH(int, fault);
        QFETCH(bool, previousFile);
        QFETCH(QString, message);
        ModelTestRig rig;
        VirtualModelMemory* mem = rig.memory();
        mem->configure(3, 0x300, 0x120);
        chooseSlots({0, 1, 2});
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("out.kvdll"));
        const QByteArray previous("an earlier export");
        // An earlier file at the path lets the test check that a failed export leaves it
        // unchanged.
        if (previousFile) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(previous);
        }
        VirtualTransmitter::Faults f;
        switch (fault) {
        case 0:
            rig.vt.identity()->receiverPresent = true;
            break;
        case 1:
            rig.silence();
            break;
        case 2:
            // every later command is answered with this state reply
            rig.usb->setCommand(0x6D);
            rig.usb->writeCommand();
            rig.usb->getCommand();
            f.staleReplies = 1000;
            rig.vt.setFaults(f);
            break;
        case 3:
            mem->faults.unansweredCommands = {0x64};
            break;
        case 4:
            // 0x120 bytes of system data take two chunks, and the one at 256 is the second.
            mem->faults.lostChunkRegion = 1;
            mem->faults.lostChunkOffset = 256;
            break;
        case 5:
            // Region 2 + 2 is slot 2, and offset 512 is its third chunk of a 0x300-byte model.
            mem->faults.lostChunkRegion = 2 + 2;
            mem->faults.lostChunkOffset = 512;
            break;
        case 6:
            // Slot 1 is region 2 + 1, and this row expects the same message as data starting with
            // 21 bytes of 0xFF.
            mem->faults.blankRegion = 2 + 1;
            break;
        case 7:
            // The directories do not exist, so the file cannot be opened for writing.
            path = dir.filePath(QStringLiteral("no/such/dir/out.kvdll"));
            break;
        }
        OutputThread worker(path);
        const WorkerReport r = runWorker(worker);
        QCOMPARE(r.errors, QStringList{message});
        QCOMPARE(r.messages(), 1);
        if (previousFile)
            QCOMPARE(readFile(path), previous);
        else
            QVERIFY(!QFile::exists(path));
        // Beyond the file's contents, the directory must hold only the earlier file or nothing, so
        // no extra file is left after a failure.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), previousFile ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestOutputThread)
#include "tst_outputthread.moc"
