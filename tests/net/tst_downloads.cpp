/*
 * Tests for multi-part HTTP downloads through DownloadControl and Download, for setting file
 * times, and for the file-information look-up and folder synchronisation of ZeptFtpTools. Three
 * kinds of server are used: the reference server serving the dataSet folder, ScriptedHttpPeer
 * peers that answer each request through a callback such as serveRanges, and FaultyRangeServer on
 * a raw socket. StartFileDownload sends HEAD and waits for the answer, returning false when it
 * refuses. The parts then run and end in FileDownloadFinished or FileDownloadFailed. The failure
 * tests all require that the previous local file, including its time stamp, stays as it was and
 * that no extra files remain. init empties the local folder and the server's request log, so the
 * request counts are per slot.
 */
#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "net/Download.h"
#include "net/DownloadControl.h"
#include "net/ModifyFileDateTime.h"
#include "net/ZeptFtpTools.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/ScriptedHttpPeer.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {
// The format has a precision of whole seconds, which is how the time stamps are compared.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Answers HEAD with a size and GET in one of two faulty ways: the whole file
// with 200 (range ignored), or a 206 cut off half way.
class FaultyRangeServer : public QTcpServer {
public:
    // IgnoresRange answers a ranged GET with the whole file and 200, and CutsOff announces 251
    // bytes but sends only 100.
    enum Mode { IgnoresRange, CutsOff };
    Mode mode = IgnoresRange;
    QByteArray content = QByteArray(1000, 'x');

    FaultyRangeServer() {
        // Port 0 lets the system choose a free port, and url() reads back the one chosen.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Each readyRead is taken as one whole request. HEAD keeps the connection
                    // open, while both GET answers close it.
                    const QByteArray request = s->readAll();
                    if (request.startsWith("HEAD")) {
                        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(content.size()) +
                                 "\r\n\r\n");
                    } else if (mode == IgnoresRange) {
                        // A part that asked for a range gets the full 1000 bytes with status 200,
                        // and has to reject them.
                        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(content.size()) +
                                 "\r\nConnection: close\r\n\r\n" + content);
                        s->disconnectFromHost();
                    } else {
                        // Content-Length and Content-Range announce 251 bytes, but only 100 are
                        // sent before the close, so the part ends short.
                        s->write("HTTP/1.1 206 Partial Content\r\nContent-Length: 251\r\n"
                                 "Content-Range: bytes 0-250/1000\r\n\r\n" +
                                 content.left(100));
                        s->disconnectFromHost();
                    }
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/fw/image.bin").arg(serverPort()); }
};
// Serves `content` at any path: HEAD with its length, GET with the range
// asked for. `fault` changes what a ranged answer says: "shifted" (the same
// number of bytes from 24 bytes further on, and a header saying so),
// "total" (the right bytes of a file of another size), "none" (no
// Content-Range at all).
nettest::ScriptedAnswer serveRanges(const nettest::ScriptedRequest& r, const QByteArray& content,
                                    const QByteArray& fault = QByteArray(), int headDelayMs = 0) {
    nettest::ScriptedAnswer a;
    const qint64 size = content.size();
    if (r.method == "HEAD") {
        a.head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(size);
        a.delayMs = headDelayMs;
        a.close = false;
        return a;
    }
    // The unit before '=' is ignored, so both "bytes=" and "Bytes=" work. For "Bytes=0-250" on
    // 1024 bytes: first is 0, last is 250, the body is 251 bytes and the header reads "bytes
    // 0-250/1024".
    const QByteArray spec = r.range.mid(r.range.indexOf('=') + 1);
    const qint64 first = spec.left(spec.indexOf('-')).toLongLong();
    // Requested ends can reach one past the last byte (partRanges ends a part at the size), so
    // last is clamped to size - 1.
    const qint64 last = qMin(spec.mid(spec.indexOf('-') + 1).toLongLong(), size - 1);
    qint64 from = first;
    qint64 total = size;
    if (fault == "shifted")
        from += 24;
    if (fault == "total")
        total += 1;
    // The content is doubled so a shifted slice near the end still has its full length. For the
    // last quarter of 1024, 768-1023 shifted by 24 reads 792 to 1047, running into the second
    // copy.
    a.body = (content + content).mid(int(from), int(last - first + 1));
    a.head = "HTTP/1.1 206 Partial Content\r\nContent-Length: " + QByteArray::number(a.body.size());
    if (fault != "none")
        a.head += "\r\nContent-Range: bytes " + QByteArray::number(from) + '-' +
                  QByteArray::number(from + last - first) + '/' + QByteArray::number(total);
    return a;
}

// Bytes depend only on the seed, so two seeds give two different files that the tests can tell
// apart.
QByteArray pattern(int size, int seed) {
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator gen(static_cast<quint32>(seed));
    for (char& c : out)
        c = char(gen.generate() & 0xFF);
    return out;
}
} // namespace

class TestDownloads : public QObject {
    Q_OBJECT
    QTemporaryDir dataSet; // served by the reference server
    QTemporaryDir local;
    RefServerProcess server;
    // Holds 6000007 random bytes, the same content written to fw/image.bin.
    QByteArray big;
    // The time stamp given to the served image, and the server time set on downloads.
    const QDateTime stamp = QDateTime::fromString(QStringLiteral("2023-05-06 07:08:09"), kStampFormat);

    QString served(const QString& rel) const { return dataSet.path() + QStringLiteral("/files/") + rel; }
    QString localPath(const QString& name) const { return local.path() + QLatin1Char('/') + name; }
    QString lastModified(const QString& path) const {
        return QFileInfo(path).lastModified().toString(kStampFormat);
    }
    // Counts requests in the server's log by method and by a fragment of the target. init resets
    // the log, so counts cover only the current slot.
    int countRequests(const QString& method, const QString& targetPart) const {
        int n = 0;
        for (const nettest::LoggedRequest& r : nettest::requests(server))
            if (r.method == method && r.target.contains(targetPart))
                ++n;
        return n;
    }

private slots:
    void initTestCase() {
        QDir().mkpath(served(QStringLiteral("fw")));
        QDir().mkpath(served(QStringLiteral("catalogue")));
        // Not a multiple of the part count; each part longer than the amount
        // a part hands to the disk while it runs, so that the early writeback
        // happens in the middle of a part.
        big.resize(6000007);
        // Each quarter is about 1.5 million bytes, more than Download::WritebackBytes, so the
        // early write to disk happens while a part is still running.
        static_assert(6000007 / 4 > Download::WritebackBytes, "parts must pass the writeback amount");
        QRandomGenerator gen(42);
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(gen.generate() & 0xFF);
        QVERIFY(writeFile(served(QStringLiteral("fw/image.bin")), big));
        // Gives the served file a known modification time, which the server reports and the
        // download must copy.
        QVERIFY(ModifyFileDateTime(served(QStringLiteral("fw/image.bin")), stamp, stamp) == 0);
        QVERIFY(writeFile(served(QStringLiteral("catalogue/A.ini")), "[a]\nx=1\n"));
        QVERIFY(writeFile(served(QStringLiteral("catalogue/B.ini")), "[b]\ny=2\n"));
        // The upload token here is the same value the submission tests restore after a fault.
        QVERIFY(writeFile(dataSet.path() + QStringLiteral("/refserver.ini"), "[upload]\ntoken=vsorxr\n"));
        QVERIFY2(server.start(dataSet.path()), qPrintable(server.errorText()));
        // Points files/primary at the reference server, so look-ups that build URLs from the
        // configuration reach it.
        DeployConfig::instance().set(QStringLiteral("files/primary"), server.baseUrl());
        DataManager::instance()->reset();
    }

    void init() {
        QDir(local.path()).removeRecursively();
        QDir().mkpath(local.path());
        QVERIFY(nettest::control(server, QStringLiteral("reset")));
    }

    void partRanges_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("expected");
        // 1000 bytes in 4 parts: each part after the first starts one byte before the previous
        // part's end, so neighbours overlap, and the last part ends at the size rather than at the
        // last index. With more parts than bytes, the ranges are tiny and overlapping, but there
        // is still one per part.
        QTest::newRow("1000 in 4") << qint64(1000) << 4 << "0-250 249-500 499-750 749-1000";
        QTest::newRow("one part") << qint64(1000) << 1 << "0-1000";
        QTest::newRow("more parts than bytes") << qint64(2) << 4 << "0-0 0-1 0-1 0-2";
    }
    void partRanges() {
        QFETCH(qint64, size);
        QFETCH(int, parts);
        QFETCH(QString, expected);
        QStringList got;
        for (const auto& r : DownloadControl::partRanges(size, parts))
            got << QStringLiteral("%1-%2").arg(r.first).arg(r.second);
        QCOMPARE(got.join(QLatin1Char(' ')), expected);
    }

    void fileNameForUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // The name is the last path segment with the query dropped, and "index.html" when the path
        // ends in '/'.
        QTest::newRow("plain") << "http://h/fw/a.bin"
                               << "a.bin";
        QTest::newRow("trailing slash") << "http://h/fw/"
                                        << "index.html";
        QTest::newRow("query dropped") << "http://h/fw/a.bin?v=2"
                                       << "a.bin";
    }
    void fileNameForUrl() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(DownloadControl::fileNameForUrl(url), name);
    }

    // ModifyFileDateTime returns -1 for an empty path, an invalid time or a missing file. It
    // returns 0 on success, after which the modification time equals the time passed.
    void modifyFileDateTimeRefusesBadArguments() {
        QVERIFY(writeFile(localPath(QStringLiteral("t.bin")), "t"));
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(ModifyFileDateTime(QString(), stamp, now), -1);
        QCOMPARE(ModifyFileDateTime(localPath(QStringLiteral("t.bin")), QDateTime(), now), -1);
        QCOMPARE(ModifyFileDateTime(localPath(QStringLiteral("t.bin")), stamp, QDateTime()), -1);
        QCOMPARE(ModifyFileDateTime(localPath(QStringLiteral("missing.bin")), stamp, now), -1);
        QCOMPARE(ModifyFileDateTime(localPath(QStringLiteral("t.bin")), stamp, now), 0);
        QCOMPARE(lastModified(localPath(QStringLiteral("t.bin"))), stamp.toString(kStampFormat));
    }

    void fourPartDownloadIsByteIdenticalWithServerTimeStamp() {
        DownloadControl control;
        QSignalSpy done(&control, &DownloadControl::FileDownloadFinished);
        QSignalSpy failed(&control, &DownloadControl::FileDownloadFailed);
        // The server time is set before the start, and the finished file must carry it.
        control.setServerTimeStamp(stamp.toString(kStampFormat));
        QVERIFY(control.StartFileDownload(server.baseUrl() + QStringLiteral("files/fw/image.bin"), 4,
                                          local.path()));
        QVERIFY(done.wait(20000));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(control.totalSize(), qint64(big.size()));
        const QByteArray copy = readFile(localPath(QStringLiteral("image.bin")));
        QCOMPARE(copy.size(), big.size());
        QVERIFY(copy == big);
        QCOMPARE(lastModified(localPath(QStringLiteral("image.bin"))), stamp.toString(kStampFormat));

        QStringList ranges;
        // Parts run at the same time and log in any order, so the Range headers are sorted before
        // they are compared.
        for (const nettest::LoggedRequest& r : nettest::requests(server))
            if (r.method == QLatin1String("GET") && r.target.endsWith(QLatin1String("image.bin")))
                ranges << r.range;
        ranges.sort();
        QCOMPARE(ranges, (QStringList{QStringLiteral("Bytes=0-1500001"), QStringLiteral("Bytes=1500000-3000003"),
                                      QStringLiteral("Bytes=3000002-4500005"),
                                      QStringLiteral("Bytes=4500004-6000007")}));
        // One HEAD serves all four parts.
        QCOMPARE(countRequests(QStringLiteral("HEAD"), QStringLiteral("image.bin")), 1);
    }

    void failedStartKeepsPreviousFile_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("not found") << QStringLiteral("files/fw/none.bin");
        // The "_status/500/" prefix asks the reference server for an error answer. Either way HEAD
        // fails, StartFileDownload returns false, and nothing is started.
        QTest::newRow("server error") << QStringLiteral("_status/500/files/fw/image.bin");
    }
    void failedStartKeepsPreviousFile() {
        QFETCH(QString, url);
        const QString name = url.section(QLatin1Char('/'), -1);
        QVERIFY(writeFile(localPath(name), "previous"));
        DownloadControl control;
        QSignalSpy done(&control, &DownloadControl::FileDownloadFinished);
        QVERIFY(!control.StartFileDownload(server.baseUrl() + url, 4, local.path()));
        QVERIFY(!control.isRunning());
        QCOMPARE(readFile(localPath(name)), QByteArray("previous"));
        QCOMPARE(done.size(), 0);
    }

    void faultyPartFailsAndKeepsPreviousFile_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("range ignored") << int(FaultyRangeServer::IgnoresRange);
        QTest::newRow("part cut off") << int(FaultyRangeServer::CutsOff);
    }
    void faultyPartFailsAndKeepsPreviousFile() {
        QFETCH(int, mode);
        FaultyRangeServer faulty;
        faulty.mode = FaultyRangeServer::Mode(mode);
        QVERIFY(writeFile(localPath(QStringLiteral("image.bin")), "previous"));
        DownloadControl control;
        QSignalSpy done(&control, &DownloadControl::FileDownloadFinished);
        QSignalSpy failed(&control, &DownloadControl::FileDownloadFailed);
        QVERIFY(control.StartFileDownload(faulty.url(), 4, local.path()));
        QVERIFY(failed.wait(15000));
        QCOMPARE(done.size(), 0);
        QCOMPARE(readFile(localPath(QStringLiteral("image.bin"))), QByteArray("previous"));
        // Only image.bin remains, so no part file or temporary file is left behind.
        QCOMPARE(QDir(local.path()).entryList(QDir::Files), QStringList{QStringLiteral("image.bin")});
    }

    void partOfAnotherRangeFails_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("parts");
        QTest::newRow("shifted by 24 bytes") << QByteArray("shifted") << 4;
        // A single part is checked too, so the range check also applies when no splitting happens.
        QTest::newRow("shifted, one part") << QByteArray("shifted") << 1;
        QTest::newRow("total differs from HEAD") << QByteArray("total") << 4;
        QTest::newRow("no Content-Range") << QByteArray("none") << 4;
    }
    void partOfAnotherRangeFails() {
        QFETCH(QByteArray, fault);
        QFETCH(int, parts);
        const QByteArray content = pattern(1024, 7);
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest& r) { return serveRanges(r, content, fault); });
        QVERIFY(writeFile(localPath(QStringLiteral("image.bin")), "previous"));
        const QDateTime before = QFileInfo(localPath(QStringLiteral("image.bin"))).lastModified();
        DownloadControl control;
        control.setServerTimeStamp(stamp.toString(kStampFormat));
        QSignalSpy done(&control, &DownloadControl::FileDownloadFinished);
        QSignalSpy failed(&control, &DownloadControl::FileDownloadFailed);
        QVERIFY(control.StartFileDownload(peer.baseUrl() + QStringLiteral("fw/image.bin"), parts, local.path()));
        QVERIFY(failed.wait(15000));
        // The extra wait catches a second failure signal from another part.
        QTest::qWait(100);
        QCOMPARE(done.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(readFile(localPath(QStringLiteral("image.bin"))), QByteArray("previous"));
        // The server time is never applied to the old file when the download fails.
        QCOMPARE(QFileInfo(localPath(QStringLiteral("image.bin"))).lastModified(), before);
        QCOMPARE(QDir(local.path()).entryList(QDir::Files), QStringList{QStringLiteral("image.bin")});
    }

    // The same peer without a fault must succeed, which shows the failures above come from the
    // faults alone.
    void exactRangesAreTaken() {
        const QByteArray content = pattern(1024, 8);
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest& r) { return serveRanges(r, content); });
        DownloadControl control;
        QSignalSpy done(&control, &DownloadControl::FileDownloadFinished);
        QVERIFY(control.StartFileDownload(peer.baseUrl() + QStringLiteral("fw/image.bin"), 4, local.path()));
        QVERIFY(done.wait(15000));
        QCOMPARE(readFile(localPath(QStringLiteral("image.bin"))), content);
    }

    void contentRange_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("matches"); // for bytes 0-999 of 1024
        QTest::newRow("exact") << QByteArray("bytes 0-999/1024") << true;
        QTest::newRow("other start") << QByteArray("bytes 24-1023/1024") << false;
        QTest::newRow("other total") << QByteArray("bytes 0-999/2048") << false;
        QTest::newRow("unknown total") << QByteArray("bytes 0-999/*") << false;
        QTest::newRow("signed") << QByteArray("bytes +0-999/1024") << false;
        QTest::newRow("other unit") << QByteArray("items 0-999/1024") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("huge numbers") << QByteArray("bytes 0-99999999999999999999/1024") << false;
    }
    void contentRange() {
        QFETCH(QByteArray, header);
        QFETCH(bool, matches);
        // contentRangeMatches accepts only "bytes first-last/total" with exactly the requested
        // numbers. A sign, another unit, an unknown total, an empty header or a number too large
        // to hold are all refused.
        QCOMPARE(Download::contentRangeMatches(header, 0, 999, 1024), matches);
    }

    // The "already running" guard holds from the HEAD request on: a second
    // start from inside its wait is refused, the first goes on alone.
    void secondStartDuringHeadIsRefused() {
        const QByteArray a = pattern(3000, 1);
        const QByteArray b = pattern(3000, 2);
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest& r) {
            // HEAD answers after 400 ms. The 100 ms timer fires while the first StartFileDownload
            // is still waiting, which shows the wait runs the event loop. secondTried being true
            // after the call proves it.
            return serveRanges(r, r.target.endsWith("b.bin") ? b : a, QByteArray(), 400);
        });
        DownloadControl control;
        QSignalSpy done(&control, &DownloadControl::FileDownloadFinished);
        QSignalSpy failed(&control, &DownloadControl::FileDownloadFailed);
        bool secondStarted = true;
        bool secondTried = false;
        QTimer::singleShot(100, &control, [&] {
            secondTried = true;
            secondStarted = control.StartFileDownload(peer.baseUrl() + QStringLiteral("b.bin"), 2, local.path());
        });
        QVERIFY(control.StartFileDownload(peer.baseUrl() + QStringLiteral("a.bin"), 2, local.path()));
        QVERIFY(secondTried);
        QVERIFY(!secondStarted);
        QVERIFY(control.isRunning());
        QVERIFY(done.wait(15000));
        // Waits after the first finish so that a finish or failure of a second download would be
        // seen.
        QTest::qWait(300);
        QCOMPARE(done.size(), 1);
        QCOMPARE(failed.size(), 0);
        QVERIFY(!control.isRunning());
        QCOMPARE(readFile(localPath(QStringLiteral("a.bin"))), a);
        QVERIFY(!QFile::exists(localPath(QStringLiteral("b.bin"))));
        // Once finished, the next start is accepted.
        QVERIFY(control.StartFileDownload(peer.baseUrl() + QStringLiteral("b.bin"), 2, local.path()));
        QVERIFY(done.wait(15000));
        QCOMPARE(readFile(localPath(QStringLiteral("b.bin"))), b);
    }

    void synchronisationStartedDuringAnotherIsRefused() {
        const QByteArray a = pattern(2000, 3);
        const QByteArray b = pattern(2000, 4);
        // The callback needs the peer's own URL, so it reads it through self, which is set once
        // the peer exists. File-information requests get JSON with escaped slashes and a 400 ms
        // delay.
        nettest::ScriptedHttpPeer* self = nullptr;
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest& r) {
            const bool isB = r.target.contains("B.ini");
            if (r.target.contains("kvfiledown")) {
                nettest::ScriptedAnswer info;
                QByteArray url = self->baseUrl().toLatin1() + "files/" + (isB ? "B.ini" : "A.ini");
                url.replace("/", "\\/");
                info.body = "{\"filetime\":\"2023-05-06 07:08:09\",\"filesize\":\"2000\",\"url\":\"" + url +
                            "\",\"success\":true,\"msg\":\"ok\"}";
                info.head = nettest::ScriptedHttpPeer::ok(info.body);
                info.delayMs = 400;
                return info;
            }
            return serveRanges(r, isB ? b : a);
        });
        self = &peer;
        // The setting is restored right after the tools are created, so the test relies on
        // ZeptFtpTools reading files/primary when it is constructed.
        DeployConfig::instance().set(QStringLiteral("files/primary"), peer.baseUrl());
        ZeptFtpTools tools;
        DeployConfig::instance().set(QStringLiteral("files/primary"), server.baseUrl());
        QSignalSpy finished(&tools, &ZeptFtpTools::DownloadFinished);
        bool secondTried = false;
        QTimer::singleShot(100, &tools, [&] {
            secondTried = true;
            tools.downLoadFiles(local.path() + QLatin1Char('/'), {QStringLiteral("files/B.ini")});
        });
        tools.downLoadFiles(local.path() + QLatin1Char('/'), {QStringLiteral("files/A.ini")});
        QVERIFY(secondTried);
        // The finish signal may already have come before downLoadFiles returned, so the test waits
        // only if it has not.
        if (finished.isEmpty())
            QVERIFY(finished.wait(15000));
        // Gives a refused B sync time to appear, in case it had been accepted after all.
        QTest::qWait(1200);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(readFile(localPath(QStringLiteral("A.ini"))), a);
        QVERIFY(!QFile::exists(localPath(QStringLiteral("B.ini"))));
        QVERIFY(!tools.isSynchronising());
    }

    void oversizedFileFailsBeforeWriting_data() {
        QTest::addColumn<QString>("maxBytes"); // download/maxBytes, empty: the default
        QTest::addColumn<qint64>("announced");
        QTest::newRow("beyond download/maxBytes") << "1000" << qint64(2000);
        // One byte over the default maximum must be refused.
        QTest::newRow("beyond the default maximum") << "" << DownloadControl::DefaultMaxBytes + 1;
        // A maximum of 2^62 lifts the configured cap, so the 2^61 bytes announced are refused for
        // lack of free disk space.
        QTest::newRow("beyond the free space") << "4611686018427387904" << (qint64(1) << 61);
    }
    void oversizedFileFailsBeforeWriting() {
        QFETCH(QString, maxBytes);
        QFETCH(qint64, announced);
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest& r) {
            nettest::ScriptedAnswer a;
            a.head = r.method == "HEAD" ? "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(announced)
                                        : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0");
            return a;
        });
        // The setting is cleared again before any check, so a failing check cannot leave it set
        // for later slots.
        DeployConfig::instance().set(QStringLiteral("download/maxBytes"), maxBytes);
        QVERIFY(writeFile(localPath(QStringLiteral("image.bin")), "previous"));
        DownloadControl control;
        const bool started = control.StartFileDownload(peer.baseUrl() + QStringLiteral("image.bin"), 4, local.path());
        DeployConfig::instance().set(QStringLiteral("download/maxBytes"), QString());
        QVERIFY(!started);
        QVERIFY(!control.isRunning());
        // Only the HEAD request reached the peer, so the size is refused before any GET or write.
        QCOMPARE(peer.requests().size(), 1); // the HEAD request only
        QCOMPARE(readFile(localPath(QStringLiteral("image.bin"))), QByteArray("previous"));
        QCOMPARE(QDir(local.path()).entryList(QDir::Files), QStringList{QStringLiteral("image.bin")});
    }

    // The reply body is an unterminated JSON string that keeps going for up to 64 chunks of 1 MiB.
    // queryFileInformation must give up within 3 s and read less than 32 MiB of it.
    void fileInformationReplyIsBounded() {
        const QByteArray chunk(1 << 20, 'x');
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest&) {
            nettest::ScriptedAnswer a;
            a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json";
            a.body = "{\"filetime\":\"x\",\"filesize\":\"1\",\"url\":\"";
            a.chunk = chunk;
            a.repeat = 64;
            return a;
        });
        DeployConfig::instance().set(QStringLiteral("files/primary"), peer.baseUrl());
        ZeptFtpTools tools;
        DeployConfig::instance().set(QStringLiteral("files/primary"), server.baseUrl());
        QElapsedTimer t;
        t.start();
        QVERIFY(tools.queryFileInformation(QStringLiteral("files/a.ini")).isEmpty());
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(peer.bytesSent() < 32 * chunk.size(), qPrintable(QString::number(peer.bytesSent())));
    }

    // "_hang/" makes the reference server never answer. StartFileDownload must give up within
    // HeadTimeoutMs plus a 2.5 s margin.
    void headTimesOutOnSilentServer() {
        DownloadControl control;
        QElapsedTimer t;
        t.start();
        QVERIFY(!control.StartFileDownload(server.baseUrl() + QStringLiteral("_hang/files/fw/image.bin"), 4,
                                           local.path()));
        QVERIFY2(t.elapsed() < DownloadControl::HeadTimeoutMs + 2500,
                 qPrintable(QString::number(t.elapsed())));
    }

    void parseFileInformation_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("fields");
        // The result is filetime, filesize and url, with the JSON escapes removed. It is empty
        // when success is false, when the fields are missing, or when "true" appears only as the
        // text of msg.
        QTest::newRow("escaped slashes")
            << R"({"filetime":"2023-05-06 07:08:09","filesize":"12","url":"http:\/\/127.0.0.1:8\/files\/a.ini","success":true,"msg":"ok"})"
            << QStringList{"2023-05-06 07:08:09", "12", "http://127.0.0.1:8/files/a.ini"};
        QTest::newRow("not found") << R"({"success":false,"msg":"file not found"})" << QStringList();
        QTest::newRow("true only after msg") << R"({"filetime":"x","msg":"true"})" << QStringList();
        QTest::newRow("empty") << QString() << QStringList();
    }
    void parseFileInformation() {
        QFETCH(QString, body);
        QFETCH(QStringList, fields);
        QCOMPARE(ZeptFtpTools::parseFileInformation(body), fields);
    }

    // A path with the server's home folder in front is accepted. The result holds the time stamp
    // set in initTestCase and the file's URL on the server.
    void fileInformationFromServer() {
        ZeptFtpTools tools;
        const QStringList info =
            tools.queryFileInformation(QStringLiteral("/home/tolvane/files/fw/image.bin"));
        QCOMPARE(info.size(), 3);
        QCOMPARE(info.at(0), stamp.toString(kStampFormat));
        QCOMPARE(info.at(2), server.baseUrl() + QStringLiteral("files/fw/image.bin"));
        // A value with "&" stays one parameter.
        QVERIFY(tools.queryFileInformation(QStringLiteral("files/fw/image.bin&a=getnewfile")).isEmpty());
    }

    void fileInformationTimesOut() {
        // The setting is restored after construction here as well, because the tools read it when
        // they are created.
        DeployConfig::instance().set(QStringLiteral("files/primary"),
                                     server.baseUrl() + QStringLiteral("_hang/"));
        ZeptFtpTools tools;
        DeployConfig::instance().set(QStringLiteral("files/primary"), server.baseUrl());
        QElapsedTimer t;
        t.start();
        QVERIFY(tools.queryFileInformation(QStringLiteral("files/fw/image.bin")).isEmpty());
        QVERIFY2(t.elapsed() < ZeptFtpTools::FileInfoTimeoutMs + 2500,
                 qPrintable(QString::number(t.elapsed())));
    }

    // The first run fetches both files, copying their content and time stamps, with two GETs. The
    // next runs fetch only files whose local copy differs.
    void synchronisationSkipsCurrentAndFetchesChangedFiles() {
        ZeptFtpTools tools;
        QSignalSpy finished(&tools, &ZeptFtpTools::DownloadFinished);
        const QStringList paths{QStringLiteral("/home/tolvane/files/catalogue/A.ini"),
                                QStringLiteral("files/catalogue/B.ini")};
        tools.downLoadFiles(local.path() + QLatin1Char('/'), paths);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        for (const QString& n : {QStringLiteral("A.ini"), QStringLiteral("B.ini")}) {
            QCOMPARE(readFile(localPath(n)), readFile(served(QStringLiteral("catalogue/") + n)));
            QCOMPARE(lastModified(localPath(n)), lastModified(served(QStringLiteral("catalogue/") + n)));
        }
        QCOMPARE(countRequests(QStringLiteral("GET"), QStringLiteral("/files/catalogue/")), 2);

        // A is current; B changed locally (other content and time stamp).
        QVERIFY(writeFile(localPath(QStringLiteral("B.ini")), "stale"));
        // B gets the image's time stamp, not its own, so its time no longer matches the server and
        // it must be fetched again.
        QCOMPARE(ModifyFileDateTime(localPath(QStringLiteral("B.ini")), stamp, stamp), 0);
        QVERIFY(nettest::control(server, QStringLiteral("reset")));
        finished.clear();
        tools.downLoadFiles(local.path() + QLatin1Char('/'), paths);
        if (finished.isEmpty())
            QVERIFY(finished.wait(20000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(readFile(localPath(QStringLiteral("B.ini"))),
                 readFile(served(QStringLiteral("catalogue/B.ini"))));
        // A is still current, so it gets no GET at all.
        QCOMPARE(countRequests(QStringLiteral("GET"), QStringLiteral("/files/catalogue/A.ini")), 0);
        QCOMPARE(countRequests(QStringLiteral("GET"), QStringLiteral("/files/catalogue/B.ini")), 1);

        // Everything current: finished without any download.
        QVERIFY(nettest::control(server, QStringLiteral("reset")));
        finished.clear();
        tools.downLoadFiles(local.path() + QLatin1Char('/'), paths);
        // When nothing needs fetching, the finish signal comes before downLoadFiles returns, with
        // no wait and no GET.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(countRequests(QStringLiteral("GET"), QStringLiteral("/files/")), 0);
    }

    // An empty list and a file the server does not know both end without any signal and without
    // writing a file.
    void synchronisationOfNothingOrUnknownFilesEmitsNothing() {
        ZeptFtpTools tools;
        QSignalSpy finished(&tools, &ZeptFtpTools::DownloadFinished);
        tools.downLoadFiles(local.path() + QLatin1Char('/'), QStringList());
        tools.downLoadFiles(local.path() + QLatin1Char('/'), {QStringLiteral("files/catalogue/none.ini")});
        QTest::qWait(200);
        QCOMPARE(finished.size(), 0);
        QVERIFY(QDir(local.path()).entryList(QDir::Files).isEmpty());
    }

    void queuedPathsLoseTheServerPrefix() {
        ZeptFtpTools tools;
        // The head stays queued because the server knows no such file.
        tools.downLoadFiles(local.path() + QLatin1Char('/'), {QStringLiteral("/home/tolvane/files/none.ini")});
        // The queue keeps the path with the server's home prefix removed.
        QCOMPARE(tools.queue(), QStringList{QStringLiteral("files/none.ini")});
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDownloads)
#include "tst_downloads.moc"
