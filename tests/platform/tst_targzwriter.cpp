/*
 * Builds tar.gz archives in memory with TarGzWriter and extracts them into a temporary directory.
 * Each round trip places the file under test between two fixed files, so a fault in its padding
 * would shift or corrupt the next header, then compares every extracted file and the stamped
 * modification time. A second table lists names the writer must refuse and checks that a refusal
 * adds nothing.
 */
#include "platform/TarGzWriter.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The archive is read back by the system's tar and gzip, so a fault in the
// headers, padding, checksum or gzip trailer shows as a refused archive or
// different bytes.
class TestTarGzWriter : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        // A fixed-seed linear congruential generator fills 300000 bytes; keeping only the top byte
        // of each state avoids the short cycles of its low bits, so the data barely compresses and
        // spans many tar blocks.
        QByteArray noise(300000, '\0');
        quint32 x = 12345;
        for (char& c : noise) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        QTest::newRow("empty file") << "a/empty.txt" << QByteArray();
        // 512 bytes fill one block exactly and need no padding, while 513 spill one byte into a
        // second block padded with 511 zeros.
        QTest::newRow("one block exactly") << "a/block.bin" << QByteArray(512, 'k');
        QTest::newRow("one byte over") << "a/b/over.bin" << QByteArray(513, 'o');
        QTest::newRow("incompressible") << "noise.bin" << noise;
        QTest::newRow("utf-8 text") << "日志/说明.txt" << QStringLiteral("遥控器 ok\n").toUtf8();
        // A 99-character name is accepted and the 100-character row below is refused, bracketing
        // the writer's name limit.
        QTest::newRow("99-byte name") << QString(99, QLatin1Char('n')) << QByteArray("x");
    }
    void roundTrip() {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        // The writer's fixed UTC time becomes each entry's modification time, checked on the
        // extracted file at the end.
        TarGzWriter writer(QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
        QVERIFY(writer.addFile(QStringLiteral("first.txt"), "before\n"));
        QVERIFY(writer.addFile(name, data));
        QVERIFY(writer.addFile(QStringLiteral("last.txt"), "after\n"));
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("out.tar.gz"));
        QVERIFY(TestSupport::writeFile(archive, writer.finish()));

        QProcess gz;
        gz.start(QStringLiteral("gzip"), {QStringLiteral("-t"), archive});
        QVERIFY(gz.waitForFinished(30000));
        QCOMPARE(gz.exitCode(), 0); // CRC and length of the trailer

        const QString into = dir.filePath(QStringLiteral("x"));
        QDir().mkpath(into);
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), archive, QStringLiteral("-C"), into});
        QVERIFY(tar.waitForFinished(30000));
        QVERIFY2(tar.exitCode() == 0, tar.readAllStandardError().constData());
        QCOMPARE(TestSupport::readFile(into + QLatin1Char('/') + name), data);
        QCOMPARE(TestSupport::readFile(into + QStringLiteral("/first.txt")), QByteArray("before\n"));
        QCOMPARE(TestSupport::readFile(into + QStringLiteral("/last.txt")), QByteArray("after\n"));
        QCOMPARE(QFileInfo(into + QLatin1Char('/') + name).lastModified().toUTC(),
                 QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
    }

    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("parent") << "logs/../../x";
        QTest::newRow("dot") << "./x";
        QTest::newRow("double slash") << "a//b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("100 bytes") << QString(100, QLatin1Char('n'));
    }
    void refusedNames() {
        QFETCH(QString, name);
        TarGzWriter writer;
        QVERIFY(!writer.addFile(name, "x"));
        // 1024 bytes are the two 512-byte end blocks alone.
        QCOMPARE(writer.tar().size(), 1024); // nothing added: only the end blocks
    }
};

QTEST_GUILESS_MAIN(TestTarGzWriter)
#include "tst_targzwriter.moc"
