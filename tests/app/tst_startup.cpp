/*
 * Tests the pieces of program start: the debug line format, the argument value that turns on
 * debugger output, the login decision table, the country lookup against a local HTTP server, and
 * whole StartupSequence runs. init resets DataManager and points the documents root at a temporary
 * folder shared by the test case. Sequence runs replace the country lookup with a lambda and force
 * the online state, which cleanup undoes. Guard keys carry the process id and differ between
 * tests, so that separate runs do not find each other's guard.
 */
#include "app/CountryLookup.h"
#include "app/DebugOutput.h"
#include "app/DeployConfig.h"
#include "app/StartupSequence.h"
#include "data/DataManager.h"
#include "platform/Platform.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QFile>
#include <QtTest>

// A one-shot HTTP server answering every request with a fixed body (or never).
class TinyHttp : public QTcpServer {
public:
    // The reply body sent to every request.
    QByteArray body;
    // When set, requests are read but never answered, so callers can only end by timing out.
    bool silent = false;
    // Bytes collected across all readyRead calls, because one request can arrive in several
    // pieces.
    QByteArray lastRequest;
    TinyHttp() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                lastRequest += s->readAll();
                // Answers only after the blank line that ends the headers; before that, the
                // request is incomplete.
                if (silent || !lastRequest.contains("\r\n\r\n"))
                    return;
                // Content-Length is taken from the body and the connection is closed afterwards,
                // so the client can tell where the body ends.
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
        // Port 0 lets the system choose a free port; host() reads it back through serverPort.
        listen(QHostAddress::LocalHost, 0);
    }
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir root;

private slots:
    void init() {
        DataManager::instance()->reset();
        Platform::setDocumentsOverride(root.path());
    }
    // Removes the forced online state after every test.
    void cleanup() { Platform::setOnlineOverride(-1); }

    void debugLineFormat_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // The number in brackets is the QtMsgType value: debug 0, warning 1, critical 2.
        QTest::newRow("debug") << int(QtDebugMsg) << "hello" << "[0] hello";
        QTest::newRow("warning") << int(QtWarningMsg) << "careful" << "[1] careful";
        QTest::newRow("critical") << int(QtCriticalMsg) << "bad" << "[2] bad";
    }
    void debugLineFormat() {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(DebugOutput::format(QtMsgType(type), text), line);
    }

    // Only 3 installs the handler and returns true; 1, 2 and 4 leave it alone. The handler
    // installed by the last call is removed.
    void debugHandlerOnlyWithTwoArguments() {
        QVERIFY(!DebugOutput::installIfRequested(1));
        QVERIFY(!DebugOutput::installIfRequested(2));
        QVERIFY(!DebugOutput::installIfRequested(4));
        QVERIFY(DebugOutput::installIfRequested(3));
        qInstallMessageHandler(nullptr);
    }

    // The configured password is masked, while the words before it stay unchanged.
    void secretsNeverReachTheDebugLine() {
        DeployConfig::instance().set(QStringLiteral("db/password"), QStringLiteral("s3cr3t-pw"));
        const QString line = DebugOutput::format(QtDebugMsg, QStringLiteral("connect with s3cr3t-pw now"));
        QVERIFY(!line.contains(QLatin1String("s3cr3t-pw")));
        QVERIFY(line.startsWith(QLatin1String("[0] connect with ")));
    }

    // Key 0 is a remembered login, and needed 0 means no dialog. A remembered user skips the
    // dialog only when online with a real country code; offline or networkerror gives 1. Key 1
    // stays 1, and any other key, such as 7, comes back unchanged.
    void loginDecision_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("needed");
        QTest::newRow("remembered, CN") << 0 << true << "CN" << 0;
        QTest::newRow("remembered, abroad") << 0 << true << "DE" << 0;
        QTest::newRow("remembered, offline") << 0 << false << "CN" << 1;
        QTest::newRow("remembered, lookup failed") << 0 << true << "networkerror" << 1;
        QTest::newRow("login required") << 1 << true << "CN" << 1;
        QTest::newRow("odd key kept") << 7 << true << "US" << 7;
    }
    void loginDecision() {
        QFETCH(int, key);
        QFETCH(bool, online);
        QFETCH(QString, country);
        QFETCH(int, needed);
        QCOMPARE(StartupSequence::loginDecision(key, online, country), needed);
    }

    // Only a non-empty countryCode member of a JSON object is accepted; an empty or missing member
    // and a non-JSON body all give networkerror.
    void countryLookup_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("CN") << QByteArray(R"({"ip":"1.2.3.4","countryCode":"CN"})") << "CN";
        QTest::newRow("DE") << QByteArray(R"({"countryCode":"DE"})") << "DE";
        QTest::newRow("empty member") << QByteArray(R"({"countryCode":""})") << "networkerror";
        QTest::newRow("missing member") << QByteArray(R"({"ip":"1.2.3.4"})") << "networkerror";
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << "networkerror";
    }
    void countryLookup() {
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        TinyHttp server;
        server.body = body;
        QCOMPARE(CountryLookup::queryCountryCode(server.host()), code);
        // The lookup asks for the /json path.
        QVERIFY(server.lastRequest.startsWith("GET /json "));
    }

    // A silent server with a 300 ms limit must fail well within 3 s; then a closed port and an
    // empty host must fail as well.
    void countryLookupIsBounded() {
        TinyHttp server;
        server.silent = true;
        QElapsedTimer t;
        t.start();
        QCOMPARE(CountryLookup::queryCountryCode(server.host(), 300), QStringLiteral("networkerror"));
        QVERIFY(t.elapsed() < 3000);
        // A refused connection fails at once.
        const quint16 port = server.serverPort();
        server.close();
        QCOMPARE(CountryLookup::queryCountryCode(QStringLiteral("http://127.0.0.1:%1").arg(port)),
                 QStringLiteral("networkerror"));
        QCOMPARE(CountryLookup::queryCountryCode(QString()), QStringLiteral("networkerror"));
    }

    // The settings are written and then DataManager is reset, so run() must read them back from
    // the settings file. Key 0 while online with CN gives no dialog, remarks1 set to en switches
    // to English, and CN keeps the primary server, whose folders contain SEVER A.
    void rememberedLoginSkipsTheDialog() {
        Platform::setOnlineOverride(1);
        DataManager::instance()->initDirectories(false);
        DataManager::instance()->setSetting(QStringLiteral("system/key"), QStringLiteral("0"));
        DataManager::instance()->setSetting(QStringLiteral("system/user"), QStringLiteral("李四"));
        DataManager::instance()->setSetting(QStringLiteral("system/remarks1"), QStringLiteral("en"));
        DataManager::instance()->reset();
        StartupSequence s;
        s.guardKey = QStringLiteral("korvex-test-%1").arg(QCoreApplication::applicationPid());
        s.countryLookup = [] { return QStringLiteral("CN"); };
        const StartupSequence::Result r = s.run();
        QVERIFY(!r.alreadyRunning);
        QCOMPARE(r.loginNeeded, 0);
        QCOMPARE(r.user, QStringLiteral("李四"));
        QVERIFY(!r.useSecondaryServer);
        QVERIFY(DataManager::instance()->english);
        QVERIFY(DataManager::instance()->fileDirectory.contains(QLatin1String("SEVER A")));
    }

    // The first start (no setting.ini yet) leaves the privacy agreement pending.
    void firstStartMarksTheAgreementPending() {
        Platform::setOnlineOverride(1);
        QTemporaryDir fresh;
        // A new empty root has no settings file, so this run counts as the first start.
        Platform::setDocumentsOverride(fresh.path());
        const QString key = QStringLiteral("korvex-test-first-%1").arg(QCoreApplication::applicationPid());
        {
            StartupSequence s;
            s.guardKey = key;
            s.countryLookup = [] { return QStringLiteral("CN"); };
            const StartupSequence::Result r = s.run();
            QVERIFY(r.firstStart);
            QCOMPARE(r.loginNeeded, 1);
            QVERIFY(QFile::exists(DataManager::instance()->fileDirectory + QStringLiteral("TEST.txt")));
        }
        // Agreed (the marker removed): later starts do not bring it back.
        QVERIFY(QFile::remove(DataManager::instance()->fileDirectory + QStringLiteral("TEST.txt")));
        DataManager::instance()->reset();
        StartupSequence again;
        again.guardKey = key;
        again.countryLookup = [] { return QStringLiteral("CN"); };
        QVERIFY(!again.run().firstStart);
        QVERIFY(!QFile::exists(DataManager::instance()->fileDirectory + QStringLiteral("TEST.txt")));
        // Restores the shared root used by init for the later tests.
        Platform::setDocumentsOverride(root.path());
    }

    // Online with a failed lookup selects the secondary server, whose folders contain SEVER B, and
    // forces the login dialog.
    void failedLookupSelectsOverseasAndForcesLogin() {
        Platform::setOnlineOverride(1);
        StartupSequence s;
        s.guardKey = QStringLiteral("korvex-test2-%1").arg(QCoreApplication::applicationPid());
        s.countryLookup = [] { return QStringLiteral("networkerror"); };
        const StartupSequence::Result r = s.run();
        QVERIFY(r.useSecondaryServer);
        QCOMPARE(r.loginNeeded, 1);
        QVERIFY(DataManager::instance()->logDirectory.contains(QLatin1String("SEVER B")));
    }

    // Offline, the lookup lambda is never called and the country becomes networkerror. Unlike a
    // failed lookup while online, this keeps the primary server, and the login is still required.
    void offlineSkipsTheLookup() {
        Platform::setOnlineOverride(0);
        bool asked = false;
        StartupSequence s;
        s.guardKey = QStringLiteral("korvex-test3-%1").arg(QCoreApplication::applicationPid());
        s.countryLookup = [&] {
            asked = true;
            return QStringLiteral("CN");
        };
        const StartupSequence::Result r = s.run();
        QVERIFY(!asked);
        QCOMPARE(r.countryCode, QStringLiteral("networkerror"));
        QVERIFY(!r.useSecondaryServer);
        QCOMPARE(r.loginNeeded, 1);
    }

    // first is still alive when second runs with the same key, so second reports alreadyRunning.
    void secondInstanceIsRefused() {
        Platform::setOnlineOverride(0);
        const QString key = QStringLiteral("korvex-test4-%1").arg(QCoreApplication::applicationPid());
        StartupSequence first;
        first.guardKey = key;
        QVERIFY(!first.run().alreadyRunning);
        StartupSequence second;
        second.guardKey = key;
        QVERIFY(second.run().alreadyRunning);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
