/*
 * Tests the import path against a virtual transmitter. A model file is either exported from one
 * virtual memory or built directly by writeFile. InputStartThread checks it through checkFile and
 * fills DataManager's import fields. InputThread then writes it through importMapped, following
 * importTargets and importNames. checkFile must run before importMapped, because importMapped
 * takes its names from the importFileNames that the check stores. Each test builds its own
 * ModelTestRig and then checks what reached the virtual memory, which commands were sent, and the
 * single report message.
 */
#include "model/GetOutPutListThread.h"
#include "model/InputStartThread.h"
#include "model/InputThread.h"
#include "model/OutputThread.h"
#include "tests/model/ModelTestRig.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Questions the check is expected to ask when the file comes from another kind of transmitter;
// kindOfTransmitter compares r.questions against these exact strings.
const QString Supported = QStringLiteral("导入的数据来自支持的其他型号设备,确定导入?");
const QString Unsupported = QStringLiteral("导入的数据来自不支持的其他型号设备,请重新选择支持的数据!");

// A model file made directly: `models` models of `length` bytes, slot k = k.
QString writeFile(const QTemporaryDir& dir, quint32 productId, int models, int length, int systemLength) {
    // The file is built field by field rather than exported, so a test can choose the product ID,
    // the model count and the lengths on their own.
    ModelFile f;
    f.productId = productId;
    // The layout words of the virtual transmitter's memory: its import header must fit.
    const VirtualModelMemory device;
    f.layoutA = device.layoutA;
    f.layoutB = device.layoutB;
    f.layoutC = 0xC3;
    for (int k = 0; k < models; ++k) {
        // Models are concatenated, so record k's offset is k * length. For 5 models of 0x2A0
        // bytes, model 3 starts at 0x7E0 and holds pattern(503, 0x2A0), which is what the slot
        // checks expect.
        f.modelData += VirtualModelMemory::pattern(500 + k, length);
        f.records.append({QByteArray("FILE ") + QByteArray::number(k), quint32(k), 6, quint32(k * length),
                          quint32(length)});
    }
    // Seed 900 is kept apart from the model seeds (500 + k), so system data can never compare
    // equal to a model.
    f.systemData = VirtualModelMemory::pattern(900, systemLength);
    const QString path = dir.filePath(QStringLiteral("in.kvdll"));
    // An empty path is returned when writing fails, and checkFile then reports a file error rather
    // than testing the intended content.
    return f.writeFile(path) ? path : QString();
}

// Runs the check through runWorker and returns the collected errors, successes, questions and
// progress.
WorkerReport checkFile(const QString& path) {
    InputStartThread worker(path);
    return runWorker(worker);
}

// Maps file model k to targets[k] (-1 = not imported) with the file's names.
WorkerReport importMapped(const QList<int>& targets) {
    // targets[k] is the slot for file model k. The names come from importFileNames by index, so an
    // index past that list gives an empty name through QList::value instead of failing here.
    DataManager* dm = DataManager::instance();
    dm->importTargets = targets;
    dm->importNames.clear();
    for (int k = 0; k < targets.size(); ++k)
        dm->importNames << dm->importFileNames.value(k);
    InputThread worker;
    return runWorker(worker);
}

// Builds 0..n-1, e.g. identity(3) is {0, 1, 2}, mapping each file model to the slot of the same
// number.
QList<int> identity(int n) {
    QList<int> out;
    for (int k = 0; k < n; ++k)
        out << k;
    return out;
}

// Region 1 is the system data (slots use 2 + slot), so any 0x69 write to region 1 means system
// data was sent.
bool systemWritten(const VirtualTransmitter& tx) {
    for (const VirtualCommand& c : ModelTestRig::sent(tx, 0x69, 1))
        if (c.arg2 == 1)
            return true;
    return false;
}
} // namespace

class TestModelImport : public QObject {
    Q_OBJECT
private slots:
    // Round trip: exports all 24 slots, including an 8-byte 8-bit name and a 20-byte name with no
    // zero, then imports into a second transmitter.
    void exportThenImportIntoSameKind() {
        ModelTestRig rig;
        VirtualModelMemory* source = rig.memory();
        source->configure(24, 0x140, 0x210);
        source->modelSlots[5].name = QByteArray("\xC4\xA3\xD0\xCD\xB7\xC9\xBB\xFA", 8);
        source->modelSlots[6].name = QByteArray("TWENTY-BYTE-NAME-XYZ");
        GetOutPutListThread list;
        QCOMPARE(runWorker(list).errors, QStringList());
        // Choosing the whole model list makes this a full export, which includes system data.
        DataManager::instance()->exportList = DataManager::instance()->modelList;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("all.kvdll"));
        OutputThread out(path);
        QCOMPARE(runWorker(out).errors, QStringList());

        VirtualTransmitter target;
        VirtualModelMemory* dest = ModelTestRig::memory(target);
        dest->configure(24, 0x140, 0x210);
        // Filling the target with 0x11 and 0x22 makes any byte the import does not write show up
        // as a mismatch.
        for (auto& s : dest->modelSlots)
            s.data.fill('\x11');
        dest->systemData.fill('\x22');
        ModelTestRig::attach(target);
        const WorkerReport start = checkFile(path);
        // A single empty success means the file's product ID matched the device, so no question
        // was asked.
        QCOMPARE(start.successes, QStringList{QString()});
        QVERIFY(DataManager::instance()->importSameDevice);
        QCOMPARE(DataManager::instance()->importFileNames.size(), 24);

        const WorkerReport in = importMapped(identity(24));
        QCOMPARE(in.errors, QStringList());
        QCOMPARE(in.successes, QStringList{QStringLiteral("导入成功")});
        QCOMPARE(in.progress.last(), 100);
        QCOMPARE(dest->systemData, source->systemData);
        for (int s = 0; s < 24; ++s) {
            QCOMPARE(dest->modelSlots[s].data, source->modelSlots[s].data);
            QCOMPARE(dest->modelSlots[s].name, source->modelSlots[s].name);
        }
        // The whole import ends in exactly one store, and the header the target last received
        // carries the source's layout words and the file's product ID and model length.
        QCOMPARE(dest->storeCount, 1);
        QCOMPARE(dest->lastHeader.layoutA, source->layoutA);
        QCOMPARE(dest->lastHeader.layoutB, source->layoutB);
        QCOMPARE(dest->lastHeader.productId, 0x8E00u);
        QCOMPARE(dest->lastHeader.modelLength, 0x140u);
        QCOMPARE(target.linkMode(), 4u);
        // Closes the device opened on target before target leaves scope at the end of the test.
        USBManager::getInstance()->closeDevice();
    }

    void kindOfTransmitter_data() {
        QTest::addColumn<quint32>("fileProductId");
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("expected"); // empty = accepted without a question
        // Same product ID as the device: accepted silently. The other rows expect one question.
        QTest::newRow("same kind") << 0x8E00u << QStringLiteral("KX6") << QString();
        QTest::newRow("listed kind") << 0x8E01u << QStringLiteral("KX6") << Supported;
        // The accepted name carries ";\r\n" and must still match "KX6", so the check has to ignore
        // those trailing characters.
        QTest::newRow("listed name with ;\\r\\n") << 0x8E01u << QStringLiteral("KX6;\r\n") << Supported;
        QTest::newRow("kind not listed") << 0x8E02u << QStringLiteral("KX6") << Unsupported;
        // A file with product ID 0 must not match through a name that has no entry in
        // transmitterIdList.
        QTest::newRow("unknown name does not match product ID 0") << 0u << QStringLiteral("NOPE") << Unsupported;
    }
    void kindOfTransmitter() {
        QFETCH(quint32, fileProductId);
        QFETCH(QString, accepted);
        QFETCH(QString, expected);
        ModelTestRig rig;
        DataManager* dm = DataManager::instance();
        // The device is KX8. Its modelInputList entry accepts KX2 and the row's name; the KX4
        // entry must not count. With "KX6" accepted, 0x8E01 finds the ("KX6", "`8E01") entry and
        // is supported, while 0x8E02 finds no entry and is not.
        dm->currentDeviceName = QStringLiteral("KX8");
        dm->transmitterIdList = {{"KX8", "`8E00", "", "1", "1", "", ""},
                                 {"KX6", "8E05", "", "1", "1", "", ""},
                                 {"KX6", "`8E01", "", "1", "1", "", ""}};
        dm->modelInputList = {{QStringLiteral("KX4"), {QStringLiteral("KX6")}},
                              {QStringLiteral("KX8"), {QStringLiteral("KX2"), accepted}}};
        QTemporaryDir dir;
        const WorkerReport r = checkFile(writeFile(dir, fileProductId, 2, 0x40, 0x20));
        QCOMPARE(r.errors, QStringList());
        // The outcomes are exclusive: either one empty success and no question, or one question
        // and no success.
        if (expected.isEmpty()) {
            QCOMPARE(r.successes, QStringList{QString()});
            QCOMPARE(r.questions, QStringList());
        } else {
            QCOMPARE(r.questions, QStringList{expected});
            QCOMPARE(r.successes, QStringList());
        }
        // Every import field is filled whatever the outcome, so the later import can use them once
        // the question is confirmed.
        QCOMPARE(dm->importSameDevice, expected.isEmpty());
        QCOMPARE(dm->importOtherKindSupported, expected == QStringLiteral("导入的数据来自支持的其他型号设备,确定导入?"));
        QCOMPARE(dm->importProductId, fileProductId);
        QCOMPARE(dm->importFileNames, (QStringList{"FILE 0", "FILE 1"}));
        QCOMPARE(dm->importModelLength, 0x40);
        QCOMPARE(dm->importSystemData, VirtualModelMemory::pattern(900, 0x20));
    }

    // System data is written only when at least 20 models are imported and the file is of the same
    // kind: 19 models skip it, and 20 models of a compatible kind also skip it.
    void systemDataOnlyForLargeSameKindImports_data() {
        QTest::addColumn<quint32>("fileProductId");
        QTest::addColumn<int>("imported");
        QTest::addColumn<bool>("written");
        QTest::newRow("19 models") << 0x8E00u << 19 << false;
        QTest::newRow("20 models") << 0x8E00u << 20 << true;
        QTest::newRow("20 models of a compatible kind") << 0x8E01u << 20 << false;
    }
    void systemDataOnlyForLargeSameKindImports() {
        QFETCH(quint32, fileProductId);
        QFETCH(int, imported);
        QFETCH(bool, written);
        ModelTestRig rig;
        rig.memory()->configure(24, 0x20, 0x30);
        const QByteArray before = rig.memory()->systemData;
        QTemporaryDir dir;
        checkFile(writeFile(dir, fileProductId, 24, 0x20, 0x30));
        QList<int> targets = identity(24);
        // Unmapping the tail leaves exactly `imported` models, e.g. 19 gives slots 0..18 and -1
        // for file models 19..23.
        for (int k = imported; k < 24; ++k)
            targets[k] = -1;
        QCOMPARE(importMapped(targets).errors, QStringList());
        QCOMPARE(systemWritten(rig.vt), written);
        QCOMPARE(rig.memory()->systemData == before, !written);
        if (written) // before the first model
            QCOMPARE(rig.sent(0x69, 1).first().arg2, 1u);
    }

    void modelGoesToItsTargetSlot() {
        ModelTestRig rig;
        rig.memory()->configure(10, 0x2A0, 0x30);
        QTemporaryDir dir;
        // A single model, file model 3, goes to slot 7. 0x2A0 is 672 bytes and the file has no
        // system data.
        checkFile(writeFile(dir, 0x8E00, 5, 0x2A0, 0));
        // Characters U+00C4 and U+00A3 must go out as the single bytes C4 and A3, not as two-byte
        // UTF-8 pairs.
        DataManager::instance()->importFileNames[3] = QStringLiteral("\u00C4\u00A3X"); // bytes C4 A3 58
        const WorkerReport r = importMapped({-1, -1, -1, 7, -1});
        QCOMPARE(r.errors, QStringList());
        // With one model the progress is just 95, then 95 and 100 around the store.
        QCOMPARE(r.progress, (QList<int>{95, 95, 100}));
        QCOMPARE(rig.memory()->modelSlots[7].data, VirtualModelMemory::pattern(503, 0x2A0));
        QCOMPARE(rig.memory()->modelSlots[7].name, QByteArray("\xC4\xA3X"));
        // Slot 7 is region 2 + 7 = 9, so every data write must target region 9 and no other slot.
        for (const VirtualCommand& c : rig.sent(0x69, 1))
            QCOMPARE(c.arg2, 9u);
        // Exactly one name write (0x6A), to slot 7, with arg3 of 20, the size of a name field.
        const QVector<VirtualCommand> names = rig.sent(0x6A, 1);
        QCOMPARE(names.size(), 1);
        QCOMPARE(names.first().arg2, 7u);
        QCOMPARE(names.first().arg3, 20u);
    }

    void progressAndBusyStore() {
        ModelTestRig rig;
        rig.memory()->configure(8, 0x40, 0x10);
        // The store is answered busy twice, so the import must send 0x6B three times but store
        // only once.
        rig.memory()->storeBusyAnswers = 2;
        QTemporaryDir dir;
        checkFile(writeFile(dir, 0x8E00, 4, 0x40, 0x10));
        const WorkerReport r = importMapped({4, 5, 6, 7});
        QCOMPARE(r.errors, QStringList());
        // Four models step by 25 from 20 to 95, and the store then reports 95 and 100.
        QCOMPARE(r.progress, (QList<int>{20, 45, 70, 95, 95, 100}));
        QCOMPARE(rig.sent(0x6B).size(), 3);
        QCOMPARE(rig.memory()->storeCount, 1);
    }

    void mappingBeyondTheFileSendsNothing() {
        ModelTestRig rig;
        rig.memory()->configure(8, 0x40, 0x10);
        QTemporaryDir dir;
        QCOMPARE(checkFile(writeFile(dir, 0x8E00, 2, 0x40, 0x10)).errors, QStringList());
        const QVector<QByteArray> before = [&] {
            QVector<QByteArray> d;
            for (const auto& slot : rig.memory()->modelSlots)
                d << slot.data;
            return d;
        }();
        // Clearing the log makes the empty-log check below count only traffic caused by the
        // import.
        rig.vt.clearCommandLog();
        // File model 2 does not exist: the mapping must be refused before any traffic.
        const WorkerReport r = importMapped({0, 1, 5});
        QCOMPARE(r.errors, QStringList{QStringLiteral("加载模型文件失败:读取文件失败!")});
        QVERIFY(rig.vt.commandLog().isEmpty());
        for (int s = 0; s < before.size(); ++s)
            QCOMPARE(rig.memory()->modelSlots[s].data, before.at(s));
    }

    void headerMustFitTheTransmitter_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("fits") << QString();
        QTest::newRow("other layout word A") << "layoutA";
        QTest::newRow("other layout word B") << "layoutB";
        QTest::newRow("other model length") << "modelLength";
    }
    void headerMustFitTheTransmitter() {
        QFETCH(QString, change);
        ModelTestRig rig;
        VirtualModelMemory* mem = rig.memory();
        // The file is written with 0x140-byte models, so changing a layout word or reconfiguring
        // to 0x100 makes the header unfit.
        mem->configure(4, 0x140, 0x20);
        if (change == QLatin1String("layoutA"))
            ++mem->layoutA;
        if (change == QLatin1String("layoutB"))
            ++mem->layoutB;
        if (change == QLatin1String("modelLength"))
            mem->configure(4, 0x100, 0x20);
        // The snapshot is taken after any reconfigure, so the comparison below checks only what
        // the import wrote.
        QVector<QByteArray> before;
        for (const auto& slot : mem->modelSlots)
            before << slot.data;
        QTemporaryDir dir;
        QCOMPARE(checkFile(writeFile(dir, 0x8E00, 2, 0x140, 0x20)).errors, QStringList());
        const WorkerReport r = importMapped({0, 1});
        // The header is sent once in every row, so rejection comes from the transmitter rather
        // than from a check in the import.
        QCOMPARE(mem->headerCount, 1);
        if (change.isEmpty()) {
            QCOMPARE(r.errors, QStringList());
            QCOMPARE(mem->modelSlots[1].data, VirtualModelMemory::pattern(501, 0x140));
            return;
        }
        // The transmitter refuses every write after a header that does not fit its memory.
        QCOMPARE(r.errors, QStringList{QStringLiteral("USB线已断开，请检查连接")});
        QVERIFY(mem->refusedWrites > 0);
        QCOMPARE(mem->storeCount, 0);
        for (int s = 0; s < before.size(); ++s)
            QCOMPARE(mem->modelSlots[s].data, before.at(s));
    }

    void slowConfirmationsAndWritesThatSendNothing_data() {
        QTest::addColumn<int>("ackMs");
        QTest::addColumn<int>("zeroWriteEvery");
        QTest::addColumn<int>("zeroWriteCommand"); // -1 = any write
        QTest::addColumn<bool>("firstModelChunkLost");
        // There are 21 rows: three ack delays, each with four any-write loss rates, two data-write
        // loss rates and one never-taken first chunk.
        for (int ackMs : {150, 250, 420}) {
            for (int every : {0, 4, 5, 7})
                QTest::addRow("ack %d ms, every %d. write lost", ackMs, every) << ackMs << every << -1 << false;
            // The third data write is a model's first chunk, sent while the system data's
            // repeated confirmation (same offset 0) is still on its way.
            for (int every : {3, 5})
                QTest::addRow("ack %d ms, every %d. data write lost", ackMs, every) << ackMs << every << 0x69 << false;
            // Never taken: only the late confirmation of the system data could "confirm" it.
            QTest::addRow("ack %d ms, first model chunk never taken", ackMs) << ackMs << 0 << -1 << true;
        }
    }
    // Either outcome may pass, but there must be exactly one message. A failure must be the
    // disconnect message with no store; a success must have every byte and name right.
    void slowConfirmationsAndWritesThatSendNothing() {
        QFETCH(int, ackMs);
        QFETCH(int, zeroWriteEvery);
        QFETCH(int, zeroWriteCommand);
        QFETCH(bool, firstModelChunkLost);
        ModelTestRig rig;
        VirtualModelMemory* mem = rig.memory();
        // One-chunk system data: its late confirmation carries the offset of a model's first chunk.
        mem->configure(20, 0x300, 0x80);
        QTemporaryDir dir;
        QCOMPARE(checkFile(writeFile(dir, 0x8E00, 20, 0x300, 0x80)).errors, QStringList());
        for (auto& slot : mem->modelSlots)
            slot.data.fill('\x11');
        mem->systemData.fill('\x22');
        mem->chunkAckMs = ackMs;
        if (firstModelChunkLost) {
            // Region 2 at offset 0 is slot 0's first chunk, the one a late system-data
            // confirmation for offset 0 could wrongly appear to confirm.
            mem->faults.lostChunkRegion = 2;
            mem->faults.lostChunkOffset = 0;
        }
        VirtualTransmitter::Faults f;
        f.zeroWriteEvery = zeroWriteEvery;
        f.zeroWriteCommand = zeroWriteCommand;
        rig.vt.setFaults(f);
        const WorkerReport r = importMapped(identity(20));
        QCOMPARE(r.messages(), 1);
        if (!r.errors.isEmpty()) {
            QCOMPARE(r.errors, QStringList{QStringLiteral("USB线已断开，请检查连接")});
            QCOMPARE(mem->storeCount, 0);
            return;
        }
        // Confirmed means written: every byte arrived where it belongs.
        QCOMPARE(r.successes, QStringList{QStringLiteral("导入成功")});
        QCOMPARE(mem->systemData, VirtualModelMemory::pattern(900, 0x80));
        for (int s = 0; s < 20; ++s) {
            QCOMPARE(mem->modelSlots[s].data, VirtualModelMemory::pattern(500 + s, 0x300));
            QCOMPARE(mem->modelSlots[s].name, QByteArray("FILE ") + QByteArray::number(s));
        }
        QCOMPARE(mem->storeCount, 1);
    }

    void importFailures_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("import header not answered") << 0 << QStringLiteral("未接收到遥控器返回数据，等待超时!");
        QTest::newRow("system data chunk not confirmed") << 1 << QStringLiteral("USB线已断开，请检查连接");
        QTest::newRow("model chunk not confirmed") << 2 << QStringLiteral("USB线已断开，请检查连接");
        QTest::newRow("store never confirms") << 3 << QStringLiteral("导入失败!");
    }
    void importFailures() {
        QFETCH(int, fault);
        QFETCH(QString, message);
        ModelTestRig rig;
        VirtualModelMemory* mem = rig.memory();
        mem->configure(20, 0x200, 0x200);
        QTemporaryDir dir;
        QCOMPARE(checkFile(writeFile(dir, 0x8E00, 20, 0x200, 0x200)).errors, QStringList());
        // 0x64 is left unanswered to produce the timeout row, the header not being answered.
        if (fault == 0)
            mem->faults.unansweredCommands = {0x64};
        if (fault == 1 || fault == 2) {
            // 0x200 bytes of system data take two chunks, so offset 256 is the second one. For the
            // model row, region 2 + 3 is slot 3, at offset 256.
            mem->faults.lostChunkRegion = fault == 1 ? 1 : 2 + 3;
            mem->faults.lostChunkOffset = 256;
        }
        mem->faults.storeNeverConfirms = fault == 3;
        const WorkerReport r = importMapped(identity(20));
        QCOMPARE(r.errors, QStringList{message});
        QCOMPARE(r.messages(), 1);
        QCOMPARE(mem->storeCount, 0);
        // Faults before the store must leave no 0x6B sent. Only the store row sends it, and it is
        // never confirmed.
        if (fault != 3)
            QVERIFY(rig.sent(0x6B).isEmpty());
    }

    void checkFailures_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("receiver switched on") << 0 << QStringLiteral("请关闭接收机再操作");
        QTest::newRow("no state reply") << 1 << QStringLiteral("未接收到遥控器返回数据，等待超时!");
        QTest::newRow("no memory layout") << 2 << QStringLiteral("导出失败！未接收到遥控器返回数据，等待超时!");
        QTest::newRow("missing file") << 3 << QStringLiteral("打开文件失败");
        QTest::newRow("not a model file") << 4 << QStringLiteral("加载模型文件失败:读取文件失败!");
        QTest::newRow("model count over 100") << 5 << QStringLiteral("加载模型文件失败:读取文件失败!");
    }
    void checkFailures() {
        QFETCH(int, fault);
        QFETCH(QString, message);
        ModelTestRig rig;
        QTemporaryDir dir;
        QString path = writeFile(dir, 0x8E00, 2, 0x40, 0);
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
            path = dir.filePath(QStringLiteral("absent.kvdll"));
            break;
        case 4: {
            QFile file(path);
            // Opening with WriteOnly truncates the file to zero bytes, so no model file can be
            // read from it.
            QVERIFY(file.open(QIODevice::WriteOnly)); // truncated to nothing
            break;
        }
        case 5: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The index block is the last 3624 bytes. Its field at 16 gets the bytes 65 00 00 00,
            // which is 101 when read little-endian, as the row name implies.
            file.seek(file.size() - 3624 + 16);
            file.write(QByteArray("\x65\0\0\0", 4));
            break;
        }
        }
        // The marker must survive every failed check, so a failure cannot clear or replace earlier
        // import data.
        DataManager::instance()->importModelData = "kept";
        const WorkerReport r = checkFile(path);
        QCOMPARE(r.errors, QStringList{message});
        QCOMPARE(r.messages(), 1);
        QCOMPARE(DataManager::instance()->importModelData, QByteArray("kept"));
        // The check must not create the missing file.
        if (fault == 3)
            QVERIFY(!QFile::exists(path));
    }

    void fileWithoutModels() {
        ModelTestRig rig;
        QTemporaryDir dir;
        DataManager::instance()->importProductId = 0x1234;
        // A file with no models still passes the check, but the product ID set beforehand must
        // stay 0x1234 and no names may be stored.
        const WorkerReport r = checkFile(writeFile(dir, 0x8E77, 0, 0, 0));
        QCOMPARE(r.successes, QStringList{QString()});
        QCOMPARE(DataManager::instance()->importProductId, 0x1234u);
        QVERIFY(DataManager::instance()->importFileNames.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModelImport)
#include "tst_modelimport.moc"
