/*
 * Tests ModelFile's byte format. Model data comes first, then system data, then a fixed 3624-byte
 * little-endian index at the end. The index holds the product id, three layout words, the model
 * count, the system length and one 36-byte record per model. serialize and parse are checked
 * against a hand-built index, by round trips, against malformed input, and against a fuzz seed
 * corpus. Malformed input must be rejected without touching the output. readFile and writeFile are
 * checked for creating nothing that was missing and for replacing a file only with complete
 * content.
 */
#include "model/ModelFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, reinterpret_cast<uchar*>(b.data()));
    return b;
}

// An index written by hand, independent of the writer under test.
QByteArray handIndex(quint32 count, quint32 systemLength, quint32 length0, quint32 recordsWritten = 1) {
    // A 24-byte header: product id, layout words 1, 2 and 3, model count, and system length.
    QByteArray idx = le32(0x8E00) + le32(1) + le32(2) + le32(3) + le32(count) + le32(systemLength);
    for (quint32 k = 0; k < recordsWritten; ++k)
        idx += QByteArray("M", 1).leftJustified(20, '\0') + le32(k) + le32(1) + le32(0) + le32(length0);
    // Padded to IndexSize; recordsWritten may be fewer than count, as in the 101-model case with
    // no records.
    return idx.leftJustified(ModelFile::IndexSize, '\0');
}

// Model k holds bytes k * 13 + i. Its record has slot k + 3, the word 6, offset k * length and the
// length.
ModelFile sample(int models, int length, int systemLength) {
    ModelFile f;
    f.productId = 0x8E00;
    f.layoutA = 0x11223344;
    f.layoutB = 0x55667788;
    f.layoutC = 0x99AABBCC;
    for (int k = 0; k < models; ++k) {
        QByteArray data(length, '\0');
        for (int i = 0; i < length; ++i)
            data[i] = char(k * 13 + i);
        f.modelData += data;
        f.records.append({QByteArray("MODEL") + QByteArray::number(k), quint32(k + 3), 6, quint32(k * length),
                          quint32(length)});
    }
    f.systemData = QByteArray(systemLength, 'S');
    return f;
}
} // namespace

class TestModelFile : public QObject {
    Q_OBJECT
private slots:
    void indexLayout() {
        ModelFile f = sample(4, 0x300, 0x120);
        f.records[1].name = QByteArray("TENCHARSAB");
        const QByteArray bytes = f.serialize();
        // 4 * 0x300 + 0x120 + 3624 = 3072 + 288 + 3624 = 6984 bytes, with the index at the very
        // end.
        QCOMPARE(bytes.size(), 4 * 0x300 + 0x120 + 3624);
        const QByteArray idx = bytes.right(3624);
        // Product id 0x8E00 and layoutA are stored least significant byte first.
        QCOMPARE(idx.left(4), QByteArray("\x00\x8E\x00\x00", 4));
        QCOMPARE(idx.mid(4, 4), QByteArray("\x44\x33\x22\x11", 4));
        QCOMPARE(idx.mid(16, 4), le32(4));
        QCOMPARE(idx.mid(20, 4), le32(0x120));
        const quint32 offsets[4] = {0, 0x300, 0x600, 0x900};
        for (int k = 0; k < 4; ++k) {
            // Records start at offset 24 with a stride of 36: slot at 20, offset at 28, length at
            // 32.
            const QByteArray rec = idx.mid(24 + 36 * k, 36);
            QCOMPARE(rec.mid(20, 4), le32(quint32(k + 3)));
            QCOMPARE(rec.mid(28, 4), le32(offsets[k]));
            QCOMPARE(rec.mid(32, 4), le32(0x300));
        }
        QCOMPARE(idx.mid(24 + 36, 20), QByteArray("TENCHARSAB") + QByteArray(10, '\0'));
        // After four records, the remaining 3624 - 24 - 144 = 3456 bytes are zero.
        QCOMPARE(idx.mid(24 + 36 * 4), QByteArray(3624 - 24 - 36 * 4, '\0'));
        // system data sits between the models and the index
        QCOMPARE(bytes.mid(4 * 0x300, 0x120), QByteArray(0x120, 'S'));
    }

    // Covers zero models and 100 models; 101 is rejected in rejectsMalformed.
    void roundTrip_data() {
        QTest::addColumn<int>("models");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("systemLength");
        QTest::newRow("full set with system data") << 4 << 0x2A0 << 0x120;
        QTest::newRow("partial, no system data") << 2 << 0x300 << 0;
        QTest::newRow("no models") << 0 << 0 << 0;
        QTest::newRow("hundred models") << 100 << 64 << 16;
    }
    void roundTrip() {
        QFETCH(int, models);
        QFETCH(int, length);
        QFETCH(int, systemLength);
        ModelFile f = sample(models, length, systemLength);
        if (models > 0) // names are bytes: non-ASCII and a full 20-byte field survive
            f.records[0].name = QByteArray("\xC4\xA3\xD0\xCD\xB7\xC9\xBB\xFA", 8);
        if (models > 1)
            f.records[1].name = QByteArray("ABCDEFGHIJKLMNOPQRST");
        ModelFile back;
        QVERIFY(ModelFile::parse(f.serialize(), &back));
        QCOMPARE(back.productId, f.productId);
        QCOMPARE(back.layoutA, f.layoutA);
        QCOMPARE(back.layoutB, f.layoutB);
        QCOMPARE(back.layoutC, f.layoutC);
        QCOMPARE(back.systemData, f.systemData);
        QCOMPARE(back.modelData, f.modelData);
        QCOMPARE(back.records.size(), models);
        for (int k = 0; k < models; ++k) {
            QCOMPARE(back.records[k].name, f.records[k].name);
            QCOMPARE(back.records[k].slot, f.records[k].slot);
            QCOMPARE(back.model(k), f.modelData.mid(k * length, length));
        }
        // Serializing a parsed file reproduces the input byte for byte.
        QCOMPARE(back.serialize(), f.serialize());
    }

    void rejectsMalformed_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray model(16, 'm');
        QTest::newRow("empty") << QByteArray();
        // The shortest accepted input is an index alone, with IndexSize bytes.
        QTest::newRow("one byte short of an index") << QByteArray(3623, '\0');
        QTest::newRow("101 models") << handIndex(101, 0, 0, 0);
        // The 16 bytes in front of the index cannot hold 16 bytes of model data plus 17 of system
        // data.
        QTest::newRow("system data longer than the file") << model + handIndex(1, 17, 16);
        QTest::newRow("system data length 0xFFFFFFFF") << model + handIndex(1, 0xFFFFFFFFu, 16);
        // Two models of 16 bytes need 32 bytes, but only 16 precede the index.
        QTest::newRow("models longer than the file") << model + handIndex(2, 0, 16);
        QTest::newRow("model length beyond signed 32 bits") << model + handIndex(1, 0, 0x80000000u);
        // 100 x 0x0A3D70A4 is 16 modulo 2^32: only wide arithmetic sees the overflow
        QTest::newRow("count x length wraps 32 bits") << model + handIndex(100, 0, 0x0A3D70A4u);
    }
    void rejectsMalformed() {
        QFETCH(QByteArray, bytes);
        // The output is pre-filled so the test can show that a rejected parse leaves it untouched.
        ModelFile out = sample(1, 8, 4);
        const QByteArray before = out.serialize();
        QVERIFY(!ModelFile::parse(bytes, &out));
        QCOMPARE(out.serialize(), before);
    }

    // A name filling all 20 bytes, with no terminator, is taken whole, and the slot is still read
    // from the following word.
    void nameFieldWithoutZeroByte() {
        const QByteArray model(16, 'm');
        QByteArray idx = handIndex(1, 0, 16);
        idx.replace(24, 20, QByteArray("ABCDEFGHIJKLMNOPQRST"));
        ModelFile out;
        QVERIFY(ModelFile::parse(model + idx, &out));
        QCOMPARE(out.records[0].name, QByteArray("ABCDEFGHIJKLMNOPQRST"));
        QCOMPARE(out.records[0].slot, 0u);
    }

    void readFileDoesNotCreateMissingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("absent.kvdll"));
        ModelFile out;
        // A missing file gives CannotOpen, and the path still does not exist afterwards.
        QCOMPARE(ModelFile::readFile(path, &out), ModelFile::ReadResult::CannotOpen);
        QVERIFY(!QFile::exists(path));
    }

    void writeFileReplacesOnlyWhenComplete() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.kvdll"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The new content is 2 * 32 + 8 + 3624 = 3696 bytes.
        old.write(QByteArray(9000, 'x')); // longer than the new content: nothing of it may remain
        old.close();
        const ModelFile f = sample(2, 32, 8);
        QVERIFY(f.writeFile(path));
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), f.serialize());
        // Only out.kvdll may be in the directory afterwards, so no temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.kvdll")});

        const QString nowhere = dir.filePath(QStringLiteral("missing/dir/out.kvdll"));
        // Writing into a directory that does not exist fails and creates nothing.
        QVERIFY(!f.writeFile(nowhere));
        QVERIFY(!QFile::exists(nowhere));
    }

    // The fuzzer's seed corpus as regression cases: "ok_" files are model
    // files, "bad_" files are not, and nothing found later may break the
    // reader's promises.
    void corpus_data() {
        QTest::addColumn<QString>("path");
        const QDir dir(TestSupport::sourceDir() + QStringLiteral("/fuzz/corpus/ModelFile"));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        // An empty corpus fails the test instead of passing with no rows.
        QVERIFY(!files.isEmpty());
        for (const QString& name : files)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
    void corpus() {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString name = QFileInfo(path).fileName();
        ModelFile out;
        const bool ok = ModelFile::parse(bytes, &out);
        // Files with other names need only be handled without error, and, if accepted, must keep
        // the checks below.
        if (name.startsWith(QLatin1String("ok_")))
            QVERIFY(ok);
        if (name.startsWith(QLatin1String("bad_")))
            QVERIFY(!ok);
        if (!ok)
            return;
        QVERIFY(out.records.size() <= ModelFile::MaxModels);
        // Model data, system data and index together account for every input byte.
        QCOMPARE(out.modelData.size() + out.systemData.size() + ModelFile::IndexSize, bytes.size());
        for (int k = 0; k < out.records.size(); ++k) {
            QVERIFY(out.records[k].name.size() <= ModelFile::NameSize);
            QVERIFY(!out.records[k].name.contains('\0'));
            QCOMPARE(out.model(k).size(), out.modelLength());
        }
        ModelFile again;
        // The parsed content must serialize into bytes that parse again and serialize the same
        // way.
        QVERIFY(ModelFile::parse(out.serialize(), &again));
        QCOMPARE(again.serialize(), out.serialize());
    }
};

QTEST_GUILESS_MAIN(TestModelFile)
#include "tst_modelfile.moc"
