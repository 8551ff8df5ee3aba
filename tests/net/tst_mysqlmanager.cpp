/*
 * Tests the static reply parser of the table service and the MySQLManager singleton against a
 * RefServerProcess and a scripted HTTP peer. DeployConfig is process-wide, so init points
 * files/primary back at the reference server before every case, and cases that point it elsewhere
 * rely on that reset. Failure cases check three things together: the call returns false, its
 * output list keeps its prior content, and the call ends within a time bound.
 */
#include "app/DeployConfig.h"
#include "net/MySQLManager.h"
#include "platform/Platform.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/ScriptedHttpPeer.h"

#include <QElapsedTimer>
#include <QtTest>

// The table service and the online check; the database itself is tested
// against the MariaDB fixture in tst_repairdatabase.
class TestMySQLManager : public QObject {
    Q_OBJECT
    RefServerProcess server;
    // Set from MySQLManager::instance() once the server is running.
    MySQLManager* db = nullptr;

    // Every later table request uses this base address until it is set again.
    void useBase(const QString& base) { DeployConfig::instance().set(QStringLiteral("files/primary"), base); }

private slots:
    void initTestCase() {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        db = MySQLManager::instance();
    }
    void init() { useBase(server.baseUrl()); }

    // out starts as {"unchanged"}. On success, out holds the values of all rows in member order;
    // on failure it keeps its prior content.
    void parseTableReply_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("list") << R"({"list":[{"ID":"1","Code":"000001"}],"msg":"success"})" << true
                              << QStringList{"1", "000001"};
        // A data array instead of list yields an empty first value followed by the Code.
        QTest::newRow("data instead of list") << R"({"data":[{"ID":"1","Code":"000001"}],"msg":"success"})" << true
                                              << QStringList{"", "000001"};
        // Values come from parsed JSON, so a comma inside one stays in one entry.
        QTest::newRow("comma inside a value") << R"({"list":[{"ID":"1","Code":"a,b,c"}],"msg":"success"})" << true
                                              << QStringList{"1", "a,b,c"};
        QTest::newRow("unicode escape") << R"({"list":[{"Name":"\u4e2d\u6587x"}],"msg":"success"})" << true
                                        << QStringList{QStringLiteral("中文x")};
        // An empty list is still success and leaves out empty.
        QTest::newRow("empty list") << R"({"list":[],"msg":"success"})" << true << QStringList();
        QTest::newRow("two rows") << R"({"list":[{"ID":"1"},{"ID":"2"}],"msg":"success"})" << true
                                  << QStringList{"1", "2"};
        // Without a success message the call fails and out is untouched, as it is for an empty
        // body.
        QTest::newRow("no success") << R"({"status":0,"msg":"unknown table"})" << false << QStringList{"unchanged"};
        QTest::newRow("empty body") << QString() << false << QStringList{"unchanged"};
    }
    void parseTableReply() {
        QFETCH(QString, body);
        QFETCH(bool, ok);
        QFETCH(QStringList, values);
        QStringList out{QStringLiteral("unchanged")};
        QCOMPARE(MySQLManager::parseTableReply(body, out), ok);
        QCOMPARE(out, values);
    }

    // Insert, query, modify and query again with a date value containing a blank, '&' and '=',
    // which must reach the service as one value; each call overwrites out. A query returns ID,
    // Code and Date in that order, so the code is the second value.
    void tableServiceRoundTrip() {
        const QString date = QStringLiteral("2024.05.01 & x=1");
        QStringList out;
        QVERIFY(db->requestTable(out, MySQLManager::insertTableQuery(QStringLiteral("CodeProduct"),
                                                                     QStringLiteral("ID-1"), QStringLiteral("000001"),
                                                                     date)));
        QVERIFY(db->requestTable(out, MySQLManager::queryTableQuery(QStringLiteral("CodeProduct"), date)));
        QCOMPARE(out.size(), 3);
        QCOMPARE(out.at(1), QStringLiteral("000001"));
        QVERIFY(db->requestTable(out, MySQLManager::modyTableQuery(QStringLiteral("CodeProduct"), date,
                                                                   QStringLiteral("000002"))));
        QVERIFY(db->requestTable(out, MySQLManager::queryTableQuery(QStringLiteral("CodeProduct"), date)));
        QCOMPARE(out.at(1), QStringLiteral("000002"));
        // The value is one parameter: a prefix of it matches nothing.
        QVERIFY(db->requestTable(out, MySQLManager::queryTableQuery(QStringLiteral("CodeProduct"),
                                                                    QStringLiteral("2024.05.01 "))));
        QVERIFY(out.isEmpty());
    }

    // base is appended to the server address, or "!refused" selects a closed local port; maxMs
    // bounds the failing call, with the hanging case allowed TableTimeoutMs plus 2500 ms.
    void requestTableFailures_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("malformed") << QStringLiteral("_badjson/") << 3000;
        QTest::newRow("server error") << QStringLiteral("_status/500/") << 3000;
        QTest::newRow("refused") << QStringLiteral("!refused") << 3000;
        QTest::newRow("never answers") << QStringLiteral("_hang/") << MySQLManager::TableTimeoutMs + 2500;
    }
    void requestTableFailures() {
        QFETCH(QString, base);
        QFETCH(int, maxMs);
        useBase(base == QLatin1String("!refused") ? QStringLiteral("http://127.0.0.1:%1/").arg(nettest::closedPort())
                                                  : server.baseUrl() + base);
        QStringList out{QStringLiteral("unchanged")};
        QElapsedTimer t;
        t.start();
        QVERIFY(!db->requestTable(out, MySQLManager::queryTableQuery(QStringLiteral("CodeProduct"), QStringLiteral("d"))));
        QVERIFY2(t.elapsed() < maxMs, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(out, QStringList{QStringLiteral("unchanged")});
    }

    // The peer sends the start of a JSON string and then 64 chunks of 1 MiB inside it, 64 MiB in
    // all; requestTable must fail within 3 s, leave out unchanged, and let less than half of that
    // be sent.
    void oversizedTableReplyIsAFailure() {
        const QByteArray chunk(1 << 20, 'x');
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest&) {
            nettest::ScriptedAnswer a;
            a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json";
            a.body = "{\"success\":true,\"list\":[{\"Code\":\"";
            a.chunk = chunk;
            a.repeat = 64;
            return a;
        });
        useBase(peer.baseUrl());
        QStringList out{QStringLiteral("unchanged")};
        QElapsedTimer t;
        t.start();
        QVERIFY(!db->requestTable(out, MySQLManager::queryTableQuery(QStringLiteral("CodeProduct"), QStringLiteral("d"))));
        QCOMPARE(out, QStringList{QStringLiteral("unchanged")});
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(peer.bytesSent() < 32 * chunk.size(), qPrintable(QString::number(peer.bytesSent())));
    }

    // Points the database at a closed local port with a recognisable password; both database calls
    // must fail within 5 s, and the captured log must not contain the password. The insert gets
    // RepairColumns values, the count it expects.
    void unreachableDatabaseFailsQuickly() {
        DeployConfig::instance().set(QStringLiteral("db/host"), QStringLiteral("127.0.0.1"));
        DeployConfig::instance().set(QStringLiteral("db/port"), QString::number(nettest::closedPort()));
        DeployConfig::instance().set(QStringLiteral("db/password"), QStringLiteral("Secret0123456789"));
        nettest::LogCapture log;
        QElapsedTimer t;
        t.start();
        QStringList columns;
        for (int i = 0; i < MySQLManager::RepairColumns; ++i)
            columns << QStringLiteral("v");
        QVERIFY(!db->insertRepairRequest(columns));
        QSqlQuery q;
        QVERIFY(!db->findRepairRequests(QStringLiteral("13800000000"), q));
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!log.text().contains(QLatin1String("Secret0123456789")));
    }

    // isNetworkOnline follows the platform's online override: 0 forces offline, 1 online.
    void onlineCheckFollowsThePlatform() {
        Platform::setOnlineOverride(0);
        QVERIFY(!db->isNetworkOnline());
        Platform::setOnlineOverride(1);
        QVERIFY(db->isNetworkOnline());
        Platform::setOnlineOverride(-1);
    }
};

QTEST_GUILESS_MAIN(TestMySQLManager)
#include "tst_mysqlmanager.moc"
