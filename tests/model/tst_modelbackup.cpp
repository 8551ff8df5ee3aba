/*
 * Tests ModelBackup on the virtual transmitter. A backup reads every used slot and the system data
 * into one file that ModelFile::readFile accepts, named from the device prefix and a timestamp. A
 * failure leaves no file behind. The static helpers fileName, devicePrefix and prune are tested
 * directly on files written to temporary directories. backups() lists the .kvdll files sorted by
 * name, so exact sets can be compared.
 */
#include "model/ModelBackup.h"
#include "tests/model/ModelTestRig.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestModelBackup : public QObject {
    Q_OBJECT

    static QStringList backups(const QString& dir) {
        return QDir(dir).entryList({QStringLiteral("*.kvdll")}, QDir::Files, QDir::Name);
    }

private slots:
    // Every used slot and the system data, in a file the model-file reader takes;
    // the transmitter is left in its normal link mode.
    void backupHoldsEveryModelAndTheSystemData() {
        ModelTestRig rig;
        VirtualModelMemory* mem = rig.memory();
        mem->configure(5, 0x200, 0x90);
        DataManager::instance()->currentDeviceName = QStringLiteral("KX-8");
        DataManager::instance()->txUid = QStringLiteral("KX8-0000-0001");
        QTemporaryDir dir;
        // The output directory is passed with a trailing separator.
        ModelBackup backup(dir.path() + QLatin1Char('/'));
        const WorkerReport r = runWorker(backup);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.successes.size(), 1);
        QVERIFY(!r.progress.isEmpty());
        QCOMPARE(r.progress.last(), 100);
        // Progress never goes backwards and ends at 100.
        QVERIFY(std::is_sorted(r.progress.begin(), r.progress.end()));

        const QStringList files = backups(dir.path());
        QCOMPARE(files.size(), 1);
        // The file name is the prefix (device name and uid joined by an underscore), then 8
        // digits, a dash, 6 digits and .kvdll.
        QVERIFY2(QRegularExpression(QStringLiteral("^KX-8_KX8-0000-0001_\\d{8}-\\d{6}\\.kvdll$"))
                     .match(files.first())
                     .hasMatch(),
                 qPrintable(files.first()));
        QCOMPARE(backup.writtenPath(), QDir(dir.path()).filePath(files.first()));
        ModelFile file;
        QCOMPARE(ModelFile::readFile(backup.writtenPath(), &file), ModelFile::ReadResult::Ok);
        QCOMPARE(file.records.size(), 5);
        QCOMPARE(file.systemData, mem->systemData);
        for (int k = 0; k < 5; ++k)
            QCOMPARE(file.model(k), mem->modelSlots[k].data);
        // The transmitter is expected back in link mode 1 after the backup.
        QCOMPARE(rig.vt.linkMode(), 1u);
    }

    // A lost chunk ends the backup with the reason and leaves no file.
    void failedBackupLeavesNoFile() {
        ModelTestRig rig;
        rig.memory()->configure(3, 0x200, 0x90);
        rig.memory()->faults.lostChunkRegion = 2 + 1;
        rig.memory()->faults.lostChunkOffset = 256;
        QTemporaryDir dir;
        ModelBackup backup(dir.path() + QLatin1Char('/'));
        // A reason is substituted into %1. The check of size > 9 requires it to be non-empty,
        // because "stopped: " alone is 9 characters.
        backup.setErrorFormat(QStringLiteral("stopped: %1"));
        const WorkerReport r = runWorker(backup);
        QCOMPARE(r.successes, QStringList());
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors.first().startsWith(QStringLiteral("stopped: ")) && r.errors.first().size() > 9,
                 qPrintable(r.errors.first()));
        // Neither a partial file nor a written path may remain.
        QCOMPARE(backups(dir.path()), QStringList());
        QVERIFY(backup.writtenPath().isEmpty());
    }

    // With keep 10, prune removes count - keep files, or none: 0, 1 and 4 here.
    void prune_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("keep");
        QTest::newRow("ten kept") << 10 << 10;
        QTest::newRow("eleventh removes the oldest") << 11 << 10;
        QTest::newRow("many") << 14 << 10;
    }
    // Only the newest backups of the same transmitter are kept; other
    // transmitters' files and other files stay.
    void prune() {
        QFETCH(int, count);
        QFETCH(int, keep);
        QTemporaryDir dir;
        const QDateTime start(QDate(2026, 3, 1), QTime(12, 0, 0));
        QStringList names;
        for (int i = 0; i < count; ++i) {
            // Written in shuffled order: age comes from the name, not the file time.
            names << ModelBackup::fileName(QStringLiteral("KX-8_U1"), start.addDays(i));
        }
        // 3 shares no factor with 10, 11 or 14, so (i * 3) % count visits every index exactly
        // once, in an order unrelated to age.
        for (int i = count - 1; i >= 0; --i)
            QVERIFY(TestSupport::writeFile(QDir(dir.path()).filePath(names.at((i * 3) % count)), "x"));
        const QString other = ModelBackup::fileName(QStringLiteral("KX-8_U2"), start);
        const QString otherModel = ModelBackup::fileName(QStringLiteral("KX-12"), start);
        QVERIFY(TestSupport::writeFile(QDir(dir.path()).filePath(other), "x"));
        QVERIFY(TestSupport::writeFile(QDir(dir.path()).filePath(otherModel), "x"));
        QVERIFY(TestSupport::writeFile(QDir(dir.path()).filePath(QStringLiteral("mine.kvdll")), "x"));

        // prune returns the removed names oldest first, which is names[0 .. count - keep).
        const QStringList removed = ModelBackup::prune(dir.path(), QStringLiteral("KX-8_U1"), keep);
        QCOMPARE(removed, names.mid(0, qMax(0, count - keep)));
        QStringList expected = names.mid(qMax(0, count - keep));
        // Files with another uid, another device name, or no timestamp at all must survive.
        expected << other << otherModel << QStringLiteral("mine.kvdll");
        std::sort(expected.begin(), expected.end());
        QCOMPARE(backups(dir.path()), expected);
    }

    // The eleventh real backup removes the oldest one.
    void eleventhBackupRemovesTheOldest() {
        // Ten older backups one second apart, plus one new one, leave ten files: only the oldest
        // is removed. A uid of --- gives a prefix without a uid.
        ModelTestRig rig;
        rig.memory()->configure(1, 0x100, 0x40);
        DataManager::instance()->currentDeviceName = QStringLiteral("KX-8");
        DataManager::instance()->txUid = QStringLiteral("---");
        QTemporaryDir dir;
        const QDateTime old(QDate(2020, 1, 1), QTime(0, 0, 0));
        for (int i = 0; i < 10; ++i)
            QVERIFY(TestSupport::writeFile(
                QDir(dir.path()).filePath(ModelBackup::fileName(QStringLiteral("KX-8"), old.addSecs(i))), "x"));
        ModelBackup backup(dir.path() + QLatin1Char('/'));
        QCOMPARE(runWorker(backup).errors, QStringList());
        const QStringList files = backups(dir.path());
        QCOMPARE(files.size(), 10);
        QVERIFY(!files.contains(ModelBackup::fileName(QStringLiteral("KX-8"), old)));
        QVERIFY(files.contains(ModelBackup::fileName(QStringLiteral("KX-8"), old.addSecs(1))));
        QVERIFY(files.contains(QFileInfo(backup.writtenPath()).fileName()));
    }

    // A --- uid leaves the name alone. "../KX 8" with "a/b\c" gives "-KX-8_a-b-c". An empty name
    // and uid give "device".
    void devicePrefix_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("name and uid") << "KX-8" << "KX8-0001" << "KX-8_KX8-0001";
        QTest::newRow("no uid") << "KX-8" << "---" << "KX-8";
        QTest::newRow("path characters") << "../KX 8" << "a/b\\c" << "-KX-8_a-b-c";
        QTest::newRow("no name") << "" << "" << "device";
    }
    void devicePrefix() {
        QFETCH(QString, name);
        QFETCH(QString, uid);
        QFETCH(QString, prefix);
        QCOMPARE(ModelBackup::devicePrefix(name, uid), prefix);
    }
};

QTEST_GUILESS_MAIN(TestModelBackup)
#include "tst_modelbackup.moc"
