/*
 * Exercises the upload helper ZeptFtpTools against a reference server process shared by the class,
 * plus scripted peers and hostile replies built per test. initTestCase starts the server, resets
 * the DataManager singleton and stores the upload token in DeployConfig. init then points
 * files/primary back at the reference server before every test, so a test that redirects the base
 * address cannot affect the next one. Tests that change the token put the normal token back before
 * their first assertion, because a failing QCOMPARE returns from the slot and would otherwise
 * leave the wrong token in place for later tests.
 */
#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "net/ZeptFtpTools.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/ScriptedHttpPeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestUpload : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Started once in initTestCase; its base URL is the default upload target that init restores
    // before each test.
    RefServerProcess server;

    // Writes the bytes into the class's temporary directory and returns the path whether or not
    // the open succeeded, so a failed write shows up later as an upload failure.
    QString makeFile(const QString& name, const QByteArray& data) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        return path;
    }
    // Uploads read their base address from the files/primary key at call time, so changing it
    // redirects the next ZeptFtpTools call.
    void useServer(const QString& base) { DeployConfig::instance().set(QStringLiteral("files/primary"), base); }

private slots:
    void initTestCase() {
        // Every test depends on the server, so a failed start aborts the run with the server's own
        // error text.
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        DataManager::instance()->reset();
        // The upload token that later tests search the log for and restore after changing it.
        DeployConfig::instance().set(QStringLiteral("upload/token"), QStringLiteral("vsorxr"));
    }
    // Undoes any redirection made by the previous test.
    void init() { useServer(server.baseUrl()); }

    // The expected extension is the text after the last dot of the file name, with its case kept.
    // A dot in a directory name, as in "/x.d/README", does not count, and a name ending in a dot
    // gives an empty extension.
    void extensionOf_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("ext");
        QTest::newRow("last dot") << "/x/report.final.PDF" << "PDF";
        QTest::newRow("none") << "/x.d/README" << "";
        QTest::newRow("trailing dot") << "/x/name." << "";
    }
    void extensionOf() {
        QFETCH(QString, path);
        QFETCH(QString, ext);
        QCOMPARE(ZeptFtpTools::extensionOf(path), ext);
    }

    // The stored path is expected to be the server base, then the upload folder, then a name
    // ending in the file's extension. Fetching that path must return exactly the uploaded bytes.
    void uploadReturnsStoredPathWithoutLoggingToken() {
        const QByteArray content("%PDF-1.4 report\n");
        const QString file = makeFile(QStringLiteral("report.final.PDF"), content);
        // LogCapture only collects output produced after it is constructed, so it has to exist
        // before the upload runs.
        nettest::LogCapture log;
        ZeptFtpTools tools;
        const QString stored = tools.uploadFile(QStringLiteral("PDF"), QStringLiteral("6Feedback/attachment/u1"), file);
        QVERIFY2(stored.startsWith(server.baseUrl()), qPrintable(stored));
        QVERIFY2(stored.contains(QLatin1String("6Feedback/attachment/u1/")), qPrintable(stored));
        QVERIFY2(stored.endsWith(QLatin1String(".PDF")), qPrintable(stored));
        QCOMPARE(BlockingHttp::get(QUrl(stored)).body, content);
        // The request is logged, but the token must not appear anywhere in that log line.
        QVERIFY(log.text().contains(QLatin1String("curl: ")));
        QVERIFY2(!log.text().contains(QLatin1String("vsorxr")), "the upload token must not be logged");
    }

    // Three inputs, where the last file does not exist, give "   A   B   ". Each path, including
    // the empty one for the missing file, is preceded by three blanks. Splitting on the separator
    // therefore yields an empty first part, the two stored paths, and an empty last part.
    void uploadAttachmentsJoinsPathsWithThreeBlanks() {
        ZeptFtpTools tools;
        const QString a = makeFile(QStringLiteral("a.txt"), "a");
        const QString b = makeFile(QStringLiteral("b.png"), "b");
        const QString result = tools.uploadAttachments({a, b, dir.path() + QStringLiteral("/missing.txt")},
                                                       QStringLiteral("user000001"));
        const QStringList parts = result.split(QStringLiteral("   "));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QString());
        QVERIFY2(parts.at(1).endsWith(QLatin1String("6Feedback/attachment/user000001/a.txt")), qPrintable(result));
        QVERIFY2(parts.at(2).endsWith(QLatin1String("6Feedback/attachment/user000001/b.png")), qPrintable(result));
        QCOMPARE(parts.at(3), QString()); // a file that cannot be read gives an empty path
    }

    // A base that starts with "_" is a path under the reference server that misbehaves. The "!"
    // rows are markers that the test body handles itself. The row that never answers is allowed
    // 12500 ms, and the others 3000 ms, so an upload with no reply must give up on its own time
    // limit.
    void failedUploadGivesEmptyPath_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("malformed reply") << QStringLiteral("_badjson/") << 3000;
        QTest::newRow("wrong token") << QStringLiteral("!token") << 3000;
        QTest::newRow("refused") << QStringLiteral("!refused") << 3000;
        QTest::newRow("never answers") << QStringLiteral("_hang/") << 12500;
    }
    void failedUploadGivesEmptyPath() {
        QFETCH(QString, base);
        QFETCH(int, maxMs);
        // "!refused" targets a closed local port, and "!token" keeps the real server but sends a
        // token it rejects.
        if (base == QLatin1String("!refused"))
            useServer(QStringLiteral("http://127.0.0.1:%1/").arg(nettest::closedPort()));
        else if (base == QLatin1String("!token"))
            DeployConfig::instance().set(QStringLiteral("upload/token"), QStringLiteral("wrong"));
        else
            useServer(server.baseUrl() + base);
        ZeptFtpTools tools;
        QElapsedTimer t;
        t.start();
        const QString stored =
            tools.uploadFile(QStringLiteral("txt"), QStringLiteral("x"), makeFile(QStringLiteral("f.txt"), "f"));
        // Restored before the comparisons, since a failed QCOMPARE leaves the slot early.
        DeployConfig::instance().set(QStringLiteral("upload/token"), QStringLiteral("vsorxr"));
        QCOMPARE(stored, QString());
        QVERIFY2(t.elapsed() < maxMs, qPrintable(QString::number(t.elapsed())));
    }

    // The second token contains "+", "/", "&" and "=", which percent-encoding rewrites, so the log
    // is checked for both its raw and its encoded form.
    void tokenStaysOutOfTheLogInEveryForm_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("plain") << QStringLiteral("vsorxr");
        QTest::newRow("percent-encoded") << QStringLiteral("t0k+en/&=x");
    }
    void tokenStaysOutOfTheLogInEveryForm() {
        QFETCH(QString, token);
        // Every request gets a JSON reply holding a filepath, and the upload is expected to return
        // that value unchanged.
        nettest::ScriptedHttpPeer peer([](const nettest::ScriptedRequest&) {
            nettest::ScriptedAnswer a;
            a.body = R"({"filepath":"stored/a.txt"})";
            a.head = nettest::ScriptedHttpPeer::ok(a.body);
            return a;
        });
        useServer(peer.baseUrl());
        DeployConfig::instance().set(QStringLiteral("upload/token"), token);
        nettest::LogCapture log;
        ZeptFtpTools tools;
        const QString stored = tools.uploadFile(QStringLiteral("txt"), QStringLiteral("x"), makeFile(QStringLiteral("t.txt"), "t"));
        DeployConfig::instance().set(QStringLiteral("upload/token"), QStringLiteral("vsorxr"));
        QCOMPARE(stored, QStringLiteral("stored/a.txt"));
        const QByteArray encoded = QUrl::toPercentEncoding(token);
        QCOMPARE(peer.requests().size(), 1);
        // The token travels percent-encoded in the filecontent query parameter.
        QVERIFY(peer.requests().at(0).target.contains("filecontent=" + encoded));
        QVERIFY(log.text().contains(QLatin1String("curl: ")));
        QVERIFY2(!log.text().contains(token), qPrintable(log.text()));
        QVERIFY2(!log.text().contains(QString::fromLatin1(encoded)), qPrintable(log.text()));
    }

    // The rows cover nesting 1100 levels deep, the same nesting after a valid filepath member, and
    // a string that is opened and then followed by 64 MiB of data.
    void hostileReplyGivesEmptyPath_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("hugeMiB");
        QTest::newRow("1100 nested arrays") << QByteArray(1100, '[') << qint64(0);
        QTest::newRow("nested inside the reply") << QByteArray(R"({"filepath":"a","x":)") + QByteArray(1100, '{')
                                                 << qint64(0);
        QTest::newRow("64 MiB") << QByteArray("{\"filepath\":\"") << qint64(64);
    }
    void hostileReplyGivesEmptyPath() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, hugeMiB);
        // One MiB, sent hugeMiB times after the body.
        const QByteArray chunk(1 << 20, 'x');
        // The callback captures body and chunk by reference, which works because the peer is
        // destroyed before they leave scope.
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest&) {
            nettest::ScriptedAnswer a;
            a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json";
            a.body = body;
            a.chunk = chunk;
            a.repeat = hugeMiB;
            return a;
        });
        useServer(peer.baseUrl());
        ZeptFtpTools tools;
        QCOMPARE(tools.uploadFile(QStringLiteral("txt"), QStringLiteral("x"), makeFile(QStringLiteral("h.txt"), "h")),
                 QString());
        QCOMPARE(peer.requests().size(), 1);
        if (hugeMiB > 0)
            QVERIFY2(peer.bytesSent() < hugeMiB * chunk.size() / 4, qPrintable(QString::number(peer.bytesSent())));
    }

    void valuesCannotAddParameters() {
        // "&" inside the upload path must not turn into a second parameter.
        ZeptFtpTools tools;
        const QString stored = tools.uploadFile(QStringLiteral("txt"), QStringLiteral("a&uploadpath=b"),
                                                makeFile(QStringLiteral("g.txt"), "g"));
        // Encoded, the whole text is the upload folder; unencoded, the server would see "a".
        QVERIFY2(!stored.isEmpty() && stored.contains(QLatin1String("uploadpath")), qPrintable(stored));
        // Unencoded, the "b" would become a folder of its own.
        QVERIFY2(!stored.contains(QLatin1String("/b/")), qPrintable(stored));
    }
};

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(TestUpload)
#include "tst_upload.moc"
