/*
 * Checks GifDownloader against a reference file server and a scripted HTTP peer, using the result
 * of finished(), the list of missing URLs and what ends up in the target directory. Each test sets
 * the target directory and the URL list and then calls start(). Later tests check a cancel()
 * midway, a second start() while one is running, and downloads that are too big. A file that fails
 * must never replace an older copy at its target path. A run that is cancelled deletes only the
 * files it wrote itself.
 */
#include "net/GifDownloader.h"
#include "app/DeployConfig.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/ScriptedHttpPeer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readFile;
using TestSupport::writeFile;

class TestGifDownloader : public QObject {
    Q_OBJECT
    QTemporaryDir dataSet;
    // Emptied and recreated before each test by init(), so files left by one test cannot affect
    // the next.
    QTemporaryDir target;
    RefServerProcess server;
    // At 300000 bytes the file cannot arrive in one small read, unlike the seven-byte b.
    const QByteArray a = QByteArray(300000, 'a');
    const QByteArray b = QByteArray("file b\n");

    QString url(const QString& rel) const { return server.baseUrl() + rel; }
    QString local(const QString& name) const { return target.path() + QLatin1Char('/') + name; }

    // Runs one download; returns the finished() argument.
    bool run(GifDownloader& dl, const QStringList& urls) {
        QSignalSpy finished(&dl, &GifDownloader::finished);
        dl.setTargetDirectory(target.path() + QLatin1Char('/'));
        dl.setUrls(urls);
        dl.start();
        // The spy may already hold a signal if finished() was emitted inside start(), so waiting
        // only when it is empty avoids a pointless 20 s wait. A timeout counts as failure.
        if (finished.isEmpty() && !finished.wait(20000))
            return false;
        // True only if finished() was emitted exactly once and its argument was true.
        return finished.size() == 1 && finished.at(0).at(0).toBool();
    }

private slots:
    void initTestCase() {
        QDir().mkpath(dataSet.path() + QStringLiteral("/files"));
        QVERIFY(writeFile(dataSet.path() + QStringLiteral("/files/a.bin"), a));
        QVERIFY(writeFile(dataSet.path() + QStringLiteral("/files/b.bin"), b));
        // The server serves everything under dataSet, so "files/a.bin" maps to
        // dataSet/files/a.bin.
        QVERIFY2(server.start(dataSet.path()), qPrintable(server.errorText()));
    }

    void init() {
        QDir(target.path()).removeRecursively();
        QDir().mkpath(target.path());
    }

    void allFilesArriveWhole() {
        GifDownloader dl;
        QVERIFY(run(dl, {url(QStringLiteral("files/a.bin")), url(QStringLiteral("files/b.bin"))}));
        QCOMPARE(readFile(local(QStringLiteral("a.bin"))), a);
        QCOMPARE(readFile(local(QStringLiteral("b.bin"))), b);
        QVERIFY(dl.missing().isEmpty());
    }

    void oneMissingFileEndsRejected_data() {
        QTest::addColumn<QString>("bad");
        QTest::newRow("not found, first") << QStringLiteral("files/none.bin");
        QTest::newRow("server error") << QStringLiteral("_status/500/files/b.bin");
        QTest::newRow("connection dropped") << QStringLiteral("_close/files/b.bin");
        QTest::newRow("unsafe name") << QStringLiteral("files/..");
    }
    // The failing URL comes first, so a.bin still arriving shows that one failure does not stop
    // the rest of the list.
    void oneMissingFileEndsRejected() {
        QFETCH(QString, bad);
        // The earlier copy at the failing target must survive the failure.
        QVERIFY(writeFile(local(QStringLiteral("b.bin")), "previous"));
        nettest::LogCapture log;
        GifDownloader dl;
        QVERIFY(!run(dl, {url(bad), url(QStringLiteral("files/a.bin"))}));
        QCOMPARE(dl.missing(), QStringList{url(bad)});
        QVERIFY2(log.text().contains(url(bad)), "the log names what is missing");
        QCOMPARE(readFile(local(QStringLiteral("a.bin"))), a);
        QCOMPARE(readFile(local(QStringLiteral("b.bin"))), QByteArray("previous"));
        // Exactly a.bin and b.bin must remain, so a failed transfer leaves no partial or temporary
        // file behind.
        QStringList files = QDir(target.path()).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin")}));
    }

    void cancelRemovesOnlyWhatThisRunFetched() {
        QVERIFY(writeFile(local(QStringLiteral("a.bin")), "previous a"));
        GifDownloader dl;
        QSignalSpy finished(&dl, &GifDownloader::finished);
        dl.setTargetDirectory(target.path() + QLatin1Char('/'));
        dl.setUrls({url(QStringLiteral("_delay/5000/files/a.bin")), url(QStringLiteral("files/b.bin"))});
        dl.start();
        // a.bin is held for 5000 ms, so within 4000 ms only b.bin can be counted as fetched. That
        // puts the cancel() between the two files.
        QTRY_COMPARE_WITH_TIMEOUT(dl.fetched().size(), 1, 4000);
        QVERIFY(QFile::exists(local(QStringLiteral("b.bin"))));
        dl.cancel();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(dl.isCancelled());
        // b.bin was new in this run and is deleted, while the older a.bin, which was never
        // replaced, is kept.
        QVERIFY(!QFile::exists(local(QStringLiteral("b.bin"))));
        QCOMPARE(readFile(local(QStringLiteral("a.bin"))), QByteArray("previous a"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.bin")});
    }

    // A file beyond download/maxBytes is abandoned as it arrives, announced
    // or not, and the download window's memory stays bounded meanwhile.
    void oversizedFileIsMissing_data() {
        QTest::addColumn<QString>("maxBytes"); // download/maxBytes, empty: the default
        QTest::addColumn<qint64>("chunks");    // 1 MiB chunks streamed
        QTest::addColumn<bool>("announced");
        QTest::newRow("announced beyond download/maxBytes") << "1000000" << qint64(2) << true;
        QTest::newRow("unannounced beyond download/maxBytes") << "1000000" << qint64(64) << false;
        // chunks of -1 announce a length of 2^60 bytes and stream 64 chunks. With the default
        // limit, the announced length alone must be refused.
        QTest::newRow("announced beyond the free space") << "" << qint64(-1) << true;
    }
    void oversizedFileIsMissing() {
        QFETCH(QString, maxBytes);
        QFETCH(qint64, chunks);
        QFETCH(bool, announced);
        const QByteArray chunk(1 << 20, 'g');
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest&) {
            nettest::ScriptedAnswer answer;
            answer.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream";
            if (announced)
                answer.head += "\r\nContent-Length: " +
                               QByteArray::number(chunks < 0 ? qint64(1) << 60 : chunks * chunk.size());
            answer.chunk = chunk;
            answer.repeat = chunks < 0 ? 64 : chunks;
            return answer;
        });
        DeployConfig::instance().set(QStringLiteral("download/maxBytes"), maxBytes);
        QVERIFY(writeFile(local(QStringLiteral("big.bin")), "previous"));
        GifDownloader dl;
        const bool complete = run(dl, {peer.baseUrl() + QStringLiteral("files/big.bin")});
        // Reset before the QVERIFY below, because a failing check returns early and the limit
        // would otherwise carry over into later rows and tests.
        DeployConfig::instance().set(QStringLiteral("download/maxBytes"), QString());
        QVERIFY(!complete);
        QCOMPARE(dl.missing().size(), 1);
        QCOMPARE(readFile(local(QStringLiteral("big.bin"))), QByteArray("previous"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.bin")});
        if (!announced) // cut off, not fetched to the end
            QVERIFY2(peer.bytesSent() < chunks * chunk.size() / 2, qPrintable(QString::number(peer.bytesSent())));
    }

    void secondStartWhileRunningIsRefused() {
        GifDownloader dl;
        QSignalSpy finished(&dl, &GifDownloader::finished);
        dl.setTargetDirectory(target.path() + QLatin1Char('/'));
        dl.setUrls({url(QStringLiteral("_delay/500/files/a.bin"))});
        dl.start();
        dl.setUrls({url(QStringLiteral("files/b.bin"))});
        dl.start();
        QVERIFY(finished.wait(20000));
        // 700 ms is longer than the 500 ms delay, so a late second finished() from the refused
        // start() would have time to show up.
        QTest::qWait(700);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(readFile(local(QStringLiteral("a.bin"))), a);
        QVERIFY(!QFile::exists(local(QStringLiteral("b.bin"))));
    }

    void emptyListEndsRejected() {
        GifDownloader dl;
        // run() returns false either when finished(false) is emitted or when no signal comes
        // within 20 s.
        QVERIFY(!run(dl, {}));
    }
};

QTEST_GUILESS_MAIN(TestGifDownloader)
#include "tst_gifdownloader.moc"
