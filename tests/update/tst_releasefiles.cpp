/*
 * Tests ReleaseFiles against real files in a temporary directory. firstBadFile takes a local
 * directory, download URLs and per-file size limits. It returns the name of the first local file,
 * taken from the URL's last path segment, that is missing, empty, too large or not a regular file,
 * and an empty string when all pass. An unsafe name or an empty URL list also gives a non-empty
 * result. removeLocal deletes only the files that the given URLs name.
 */
#include "tests/support/TestSupport.h"
#include "update/ReleaseFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestReleaseFiles : public QObject {
    Q_OBJECT
private slots:
    void firstBadFile_data() {
        QTest::addColumn<QList<int>>("sizes"); // -1: missing
        QTest::addColumn<QString>("bad");
        QTest::newRow("both fine") << QList<int>{100, 200} << "";
        QTest::newRow("one image fine") << QList<int>{100} << "";
        // A size of -1 writes no file, so a.bin is reported even though b.bin is fine.
        QTest::newRow("internal missing") << QList<int>{-1, 200} << "a.bin";
        QTest::newRow("external empty") << QList<int>{100, 0} << "b.bin";
        // The limits are inclusive: 100 and 200 bytes pass, while 101 and 201 fail.
        QTest::newRow("internal too large") << QList<int>{101, 200} << "a.bin";
        QTest::newRow("external too large") << QList<int>{100, 201} << "b.bin";
        QTest::newRow("at the limits") << QList<int>{100, 200} << "";
    }
    void firstBadFile() {
        QFETCH(QList<int>, sizes);
        QFETCH(QString, bad);
        QTemporaryDir dir;
        const QString directory = dir.path() + QLatin1Char('/');
        const QStringList names{QStringLiteral("a.bin"), QStringLiteral("b.bin")};
        QStringList urls;
        for (int i = 0; i < sizes.size(); ++i) {
            urls << QStringLiteral("http://127.0.0.1:1/files/firmware/") + names[i];
            if (sizes[i] >= 0)
                QVERIFY(TestSupport::writeFile(directory + names[i], QByteArray(sizes[i], 'x')));
        }
        QCOMPARE(ReleaseFiles::firstBadFile(directory, urls, {100, 200}), bad);
    }

    void directoryIsNoFile() {
        QTemporaryDir dir;
        // A directory named like the image counts as bad even though the path exists.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a.bin")));
        QCOMPARE(ReleaseFiles::firstBadFile(dir.path() + QLatin1Char('/'), {QStringLiteral("http://h/a.bin")}, {100}),
                 QStringLiteral("a.bin"));
    }

    void unsafeNameOrNoFiles() {
        QTemporaryDir dir;
        QVERIFY(!ReleaseFiles::firstBadFile(dir.path() + QLatin1Char('/'), {QStringLiteral("http://h/..")}, {100})
                     .isEmpty());
        QVERIFY(!ReleaseFiles::firstBadFile(dir.path() + QLatin1Char('/'), {}, {100}).isEmpty());
    }

    void removeLocalTakesOnlyTheRelease() {
        QTemporaryDir dir;
        const QString directory = dir.path() + QLatin1Char('/');
        QVERIFY(TestSupport::writeFile(directory + QStringLiteral("a.bin"), "1"));
        QVERIFY(TestSupport::writeFile(directory + QStringLiteral("keep.bin"), "2"));
        // b.bin does not exist, and its absence must not stop a.bin from being removed; keep.bin
        // is not named by any URL and must survive.
        ReleaseFiles::removeLocal(directory, {QStringLiteral("http://h/x/a.bin"), QStringLiteral("http://h/b.bin")});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.bin")});
    }
};

QTEST_GUILESS_MAIN(TestReleaseFiles)
#include "tst_releasefiles.moc"
