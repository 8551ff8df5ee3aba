/*
 * Tests the WebService calls for verification codes, login, profile reading and changing, product
 * models, import and export permissions, and feedback. They run against a reference server,
 * fixed-reply servers and scripted peers. Results land in the DataManager singleton, which tests
 * preset and then inspect to see what a call set or cleared. Before every test, init restores the
 * primary base, resets DataManager, and recreates an empty File directory that login compares
 * catalogue files against. It also sets the server's web/fileret flag to true. lastTarget reads
 * the reference server's request log, so assertions can check the exact query a call sent.
 */
#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "net/UrlQueryValue.h"
#include "net/WebService.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/ScriptedHttpPeer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace WebService;

class TestWebService : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    RefServerProcess server;
    // The singleton pointer is taken once, when the test object is constructed.
    DataManager* dm = DataManager::instance();
    const QString user = QStringLiteral("13800000000");
    const QString code = QStringLiteral("246810"); // the data set's fixed verification code

    // The web/primary key is read at call time, so changing it redirects the next WebService call.
    void useBase(const QString& base) { DeployConfig::instance().set(QStringLiteral("web/primary"), base); }
    // Walks the server's request log and keeps the last target outside "/_ref/". Control requests
    // such as nettest::control use that prefix and would otherwise hide the call under test.
    QString lastTarget() {
        QString last;
        for (const nettest::LoggedRequest& r : nettest::requests(server))
            if (!r.target.startsWith(QLatin1String("/_ref/")))
                last = r.target;
        return last;
    }
    // Returns the digest as lowercase hex, the form that fileMd5 and the server's md5 values are
    // compared against.
    static QString md5(const QByteArray& data) {
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        // The alternate base is a sub-path of the same server, so choosing the secondary server
        // shows up as a "/alt/" prefix on the request target.
        DeployConfig::instance().set(QStringLiteral("web/alternate"), server.baseUrl() + QStringLiteral("alt/"));
    }

    void init() {
        useBase(server.baseUrl());
        dm->reset();
        // Removing and recreating the directory means a local copy written by one test cannot hide
        // catalogue entries in another. fileDirectory keeps a trailing slash because local paths
        // are built as fileDirectory plus the file name.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path() + QStringLiteral("/File"));
        dm->fileDirectory = dir.path() + QStringLiteral("/File/");
        // Lets login receive a file list by default; loginWithoutFileListStillStoresUser turns it
        // off.
        QVERIFY(nettest::control(server, QStringLiteral("set"), QStringLiteral("web/fileret"), QStringLiteral("true")));
    }

    // The list has 14 names, with Promotion-EN.ini both first and at index 12, followed by
    // Promotion-CN.ini.
    void catalogueNamesListPromotionTwice() {
        const QStringList names = catalogueFileNames();
        QCOMPARE(names.size(), 14);
        QCOMPARE(names.at(0), QStringLiteral("Promotion-EN.ini"));
        QCOMPARE(names.at(12), QStringLiteral("Promotion-EN.ini"));
        QCOMPARE(names.at(13), QStringLiteral("Promotion-CN.ini"));
    }

    void requestsCarryLanguageAndFollowServerSelection_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("secondary");
        QTest::newRow("zh primary") << false << false;
        QTest::newRow("en alternate") << true << true;
    }
    // The language flag must end every query as its last parameter, and the secondary flag must
    // switch requests to the alternate base.
    void requestsCarryLanguageAndFollowServerSelection() {
        QFETCH(bool, english);
        QFETCH(bool, secondary);
        dm->english = english;
        dm->useSecondaryServer = secondary;
        QVERIFY(requestProductModelList());
        const QString target = lastTarget();
        QVERIFY2(target.endsWith(english ? QLatin1String("&lang=en") : QLatin1String("&lang=zh")), qPrintable(target));
        QCOMPARE(target.startsWith(QLatin1String("/alt/index.php")), secondary);
        // An action the server does not know makes postFeedback fail, yet the request must still
        // carry the language parameter.
        QVERIFY(postFeedback(QStringLiteral("index.php?g=App&m=yaokong&a=nothing")) == false);
        QVERIFY2(lastTarget().endsWith(english ? QLatin1String("&lang=en") : QLatin1String("&lang=zh")),
                 qPrintable(lastTarget()));
    }

    // Without the completed slash, the base and "index.php" would run together and the target
    // would not start with "/index.php?".
    void baseAddressWithoutFinalSlashIsCompleted() {
        QString base = server.baseUrl();
        base.chop(1);
        useBase(base);
        QVERIFY(requestProductModelList());
        QVERIFY2(lastTarget().startsWith(QLatin1String("/index.php?")), qPrintable(lastTarget()));
    }

    // A user name with "+" and "@" must be encoded, or the "+" would reach the server as a blank
    // and the account would not match.
    void verifyCodeAndLoginKeepTheCodeOutOfTheLog() {
        nettest::LogCapture log;
        QCOMPARE(getVerifyCode(user), code);
        QVERIFY(login(user, code, 1));
        QCOMPARE(dm->userName, user);
        // A user name holding "%2B"-like text after encoding still arrives whole.
        QVERIFY(getVerifyCode(QStringLiteral("a+b@korvex.example")) == code);
        QVERIFY(login(QStringLiteral("a+b@korvex.example"), code, 1));
        QCOMPARE(dm->userName, QStringLiteral("a+b@korvex.example"));
        QVERIFY(!dm->userId.isEmpty());
        QVERIFY(log.text().contains(QLatin1String("getVerifyCode url:")));
        QVERIFY(log.text().contains(QLatin1String("requestUpdatableFiles url:")));
        QVERIFY2(!log.text().contains(code), "the verification code must not be logged");
        // An account the server does not know gives an empty code rather than an error value.
        QVERIFY(getVerifyCode(QStringLiteral("not an account")).isEmpty());
    }

    // The entries follow catalogueFileNames order, and the duplicate Promotion-EN.ini is counted
    // twice. Each entry's local path is fileDirectory plus the name, and each URL ends with the
    // name.
    void loginListsEveryOutdatedCatalogue() {
        QVERIFY(login(user, QString(), 0));
        const QStringList names = catalogueFileNames();
        QCOMPARE(dm->updatableFiles.size(), names.size()); // the data set has every file
        for (int i = 0; i < names.size(); ++i) {
            const UpdatableFile& f = dm->updatableFiles.at(i);
            QCOMPARE(f.localPath, dm->fileDirectory + names.at(i));
            QVERIFY2(f.url.endsWith(QLatin1Char('/') + names.at(i)), qPrintable(f.url));
        }
        // The server's MD5 is that of what its URL serves.
        const UpdatableFile system = dm->updatableFiles.at(1);
        const QByteArray body = BlockingHttp::get(QUrl(system.url)).body;
        QVERIFY(!body.isEmpty());
        QCOMPARE(system.md5, md5(body));
        QCOMPARE(dm->productModels,
                 (QStringList{QStringLiteral("KX-8"), QStringLiteral("KX-12"), QStringLiteral("KX-16")}));

        // A current local copy is left out; a changed one is listed again.
        QFile local(dm->fileDirectory + QStringLiteral("SystemFile.ini"));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write(body);
        local.close();
        QVERIFY(login(user, QString(), 0));
        // With one matching local copy, 14 - 1 = 13 entries are expected.
        QCOMPARE(dm->updatableFiles.size(), names.size() - 1);
        for (const UpdatableFile& f : dm->updatableFiles)
            QVERIFY(!f.localPath.endsWith(QLatin1String("/SystemFile.ini")));
        QCOMPARE(fileMd5(local.fileName()), md5(body));
    }

    // When no file list comes back, login reports failure and clears a preset entry, but it still
    // stores the user name and id.
    void loginWithoutFileListStillStoresUser() {
        QVERIFY(nettest::control(server, QStringLiteral("set"), QStringLiteral("web/fileret"), QStringLiteral("false")));
        dm->updatableFiles << UpdatableFile{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
        QVERIFY(!login(user, QString(), 0));
        QVERIFY(dm->updatableFiles.isEmpty());
        QCOMPARE(dm->userName, user);
        QVERIFY(!dm->userId.isEmpty());
    }

    void fileMd5OfMissingFileIsEmpty() {
        QCOMPARE(fileMd5(dir.path() + QStringLiteral("/none")), QString());
        QFile f(dir.path() + QStringLiteral("/five"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(10000, '5')); // more than one read block
        f.close();
        QCOMPARE(fileMd5(f.fileName()), md5(QByteArray(10000, '5')));
    }

    // The QQ value "a&b=c #1+2" and the address "路 1%号" hold characters that must be
    // percent-encoded on the way out and decoded on the way back. Only then do they survive the
    // round trip unchanged.
    void profileRoundTripKeepsSpecialCharacters() {
        QVERIFY(login(user, QString(), 0));
        QVERIFY(!dm->userId.isEmpty());
        UserInfo info = getCurrentUserInfo();
        QCOMPARE(info.tel, user);
        QCOMPARE(info.VX, QStringLiteral("kx_pilot"));
        QVERIFY(info.address.startsWith(QStringLiteral("张三")));
        info.QQ = QStringLiteral("a&b=c #1+2");
        info.address = QStringLiteral("路 1%号");
        info.email = QStringLiteral("pilot@korvex.example");
        QVERIFY(modifyCurrentUserInfo(info));
        const UserInfo again = getCurrentUserInfo();
        QCOMPARE(again.QQ, info.QQ);
        QCOMPARE(again.address, info.address);
        QCOMPARE(again.email, info.email);
        QCOMPARE(again.VX, info.VX);
    }

    // The data set grants a different permission pair per model, so each call has to overwrite
    // both flags.
    void importExportPermissions() {
        getImportExportUsability(QStringLiteral("KX-12"));
        QCOMPARE(dm->importAllowed, false);
        QCOMPARE(dm->exportAllowed, true);
        getImportExportUsability(QStringLiteral("KX-16"));
        QCOMPARE(dm->importAllowed, true);
        QCOMPARE(dm->exportAllowed, false);
    }

    void feedbackResult() {
        QVERIFY(login(user, QString(), 0));
        QVERIFY(!dm->userId.isEmpty());
        // Each value goes through UrlQueryValue::encode, so the "&" in the description cannot
        // split it into a second parameter.
        auto query = [&](const QString& desc) {
            return QStringLiteral("index.php?g=App&m=yaokong&a=add_cpqf&userid=%1&username=%2&xinghao=KX-8&type="
                                  "&desc=%3&qus_type=%4")
                .arg(UrlQueryValue::encode(dm->userId), UrlQueryValue::encode(dm->userName),
                     UrlQueryValue::encode(desc), UrlQueryValue::encode(QStringLiteral("其他")));
        };
        QVERIFY(postFeedback(query(QStringLiteral("屏幕 & 按键"))));
        QVERIFY(!postFeedback(query(QString()))); // the server refuses an empty description
    }

    // Seven functions times three modes give 21 rows. The request count is 2 for login and 1 for
    // the others, and it sets the time allowed in silent mode.
    void failureResults_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("requests"); // requests the call makes, each bounded by 10 s
        const QList<QPair<QString, int>> functions{
            {QStringLiteral("getVerifyCode"), 1},          {QStringLiteral("login"), 2},
            {QStringLiteral("getCurrentUserInfo"), 1},     {QStringLiteral("modifyCurrentUserInfo"), 1},
            {QStringLiteral("requestProductModelList"), 1}, {QStringLiteral("getImportExportUsability"), 1},
            {QStringLiteral("postFeedback"), 1}};
        for (const auto& f : functions)
            for (const QString& mode : {QStringLiteral("malformed"), QStringLiteral("refused"), QStringLiteral("silent")})
                QTest::addRow("%s %s", qPrintable(f.first), qPrintable(mode)) << f.first << mode << f.second;
    }
    void failureResults() {
        QFETCH(QString, function);
        QFETCH(QString, mode);
        QFETCH(int, requests);
        // Each mode selects one way a reply fails: a reply that cannot be parsed, a closed port,
        // or a server that never answers.
        if (mode == QLatin1String("malformed"))
            useBase(server.baseUrl() + QStringLiteral("_badjson/"));
        else if (mode == QLatin1String("refused"))
            useBase(QStringLiteral("http://127.0.0.1:%1/").arg(nettest::closedPort()));
        else
            useBase(server.baseUrl() + QStringLiteral("_hang/"));
        // The state is preset so the assertions can show that a failed call clears lists and
        // permissions instead of keeping stale values.
        dm->userId = QStringLiteral("1001");
        dm->userName = QStringLiteral("kept");
        dm->productModels = QStringList{QStringLiteral("old")};
        dm->updatableFiles << UpdatableFile{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
        dm->importAllowed = true;
        dm->exportAllowed = true;

        QElapsedTimer t;
        t.start();
        if (function == QLatin1String("getVerifyCode")) {
            QCOMPARE(getVerifyCode(user), QString());
        } else if (function == QLatin1String("login")) {
            QCOMPARE(login(user, code, 1), false);
            QVERIFY(dm->updatableFiles.isEmpty());
            QVERIFY(dm->productModels.isEmpty());
        } else if (function == QLatin1String("getCurrentUserInfo")) {
            const UserInfo info = getCurrentUserInfo();
            QVERIFY(info.username.isEmpty() && info.tel.isEmpty() && info.address.isEmpty());
        } else if (function == QLatin1String("modifyCurrentUserInfo")) {
            QCOMPARE(modifyCurrentUserInfo(UserInfo()), false);
        } else if (function == QLatin1String("requestProductModelList")) {
            QCOMPARE(requestProductModelList(), false);
            QVERIFY(dm->productModels.isEmpty());
        } else if (function == QLatin1String("getImportExportUsability")) {
            getImportExportUsability(QStringLiteral("KX-8"));
            QVERIFY(!dm->importAllowed && !dm->exportAllowed);
        } else if (function == QLatin1String("postFeedback")) {
            QCOMPARE(postFeedback(QStringLiteral("index.php?g=App&m=yaokong&a=add_cpqf&userid=1001&xinghao=KX-8&desc=d"
                                                 "&qus_type=q")),
                     false);
        }
        // Silent mode allows 10 s per request plus 2500 ms, so 22500 ms for login; the fast
        // failures must finish within 3000 ms.
        const qint64 limit = mode == QLatin1String("silent") ? requests * 10000 + 2500 : 3000;
        QVERIFY2(t.elapsed() < limit, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
    }

    // Each body is valid JSON, but its members have types no call accepts, such as a top-level
    // array, text where an object belongs, or a number as tel.
    void replyOfWrongShapeIsAFailure_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("data is text") << QByteArray(R"({"data":"text","list":"text","response":"text"})");
        QTest::newRow("members of other types")
            << QByteArray(R"({"data":{"fileret":"yes","yzcode":{}},"list":{"a":{"xinghao":1}},"daoru":"yes","daochu":[],)"
                          "\"response\":{\"result\":\"yes\"},\"tel\":5}");
    }
    void replyOfWrongShapeIsAFailure() {
        QFETCH(QByteArray, body);
        // Answers every request with the same body.
        nettest::FixedReplyServer fixed(body);
        useBase(fixed.baseUrl());
        // Import starts true and export false, so both ending false shows that a failed request
        // resets each flag.
        dm->importAllowed = true;
        dm->exportAllowed = false;
        dm->productModels = QStringList{QStringLiteral("old")};
        QCOMPARE(getVerifyCode(user), QString());
        QCOMPARE(login(user, code, 1), false);
        QVERIFY(dm->updatableFiles.isEmpty());
        QCOMPARE(requestProductModelList(), false);
        QVERIFY(dm->productModels.isEmpty());
        QVERIFY(getCurrentUserInfo().tel.isEmpty());
        getImportExportUsability(QStringLiteral("KX-8"));
        QVERIFY(!dm->importAllowed); // a failed request denies
        QVERIFY(!dm->exportAllowed);
        QCOMPARE(postFeedback(QStringLiteral("index.php?a=add_cpqf")), false);
    }

    // Replies an attacker on the path could send: nesting the parser cannot
    // take, and bodies far larger than any reply of the service.
    void hostileReplyIsAFailure_data() {
        // The bodies nest deeper than the parser accepts, or are followed by far more data than
        // any service reply.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("hugeBytes"); // streamed after the body, 0 for none
        QTest::addColumn<bool>("announced");   // the huge length is in Content-Length
        // Gives 1100 open objects, none of them closed.
        const QByteArray deepObjects = QByteArray("{\"a\":").repeated(1100);
        QTest::newRow("1100 nested arrays") << QByteArray(1100, '[') << qint64(0) << false;
        QTest::newRow("1100 nested objects") << deepObjects << qint64(0) << false;
        QTest::newRow("nested arrays inside a reply")
            << QByteArray(R"({"data":{"yzcode":"1","fileret":true},"daoru":true,"response":{"result":true},"x":)") +
                   QByteArray(1100, '[')
            << qint64(0) << false;
        QTest::newRow("64 MiB announced") << QByteArray("{\"data\":{\"yzcode\":\"") << qint64(64) << true;
        QTest::newRow("64 MiB until close") << QByteArray("{\"data\":{\"yzcode\":\"") << qint64(64) << false;
    }
    void hostileReplyIsAFailure() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, hugeBytes);
        QFETCH(bool, announced);
        const QByteArray chunk(1 << 20, 'x');
        // The full length, for example the body plus 64 × 1048576 bytes.
        const qint64 total = body.size() + hugeBytes * chunk.size();
        nettest::ScriptedHttpPeer peer([&](const nettest::ScriptedRequest&) {
            nettest::ScriptedAnswer a;
            a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json";
            // When no large stream follows, Content-Length is always sent. For the "until close"
            // row it is left out, so the reply ends only when the peer closes the connection.
            if (announced || hugeBytes == 0)
                a.head += "\r\nContent-Length: " + QByteArray::number(total);
            a.body = body;
            a.chunk = chunk;
            a.repeat = hugeBytes;
            return a;
        });
        useBase(peer.baseUrl());
        dm->importAllowed = true;
        dm->exportAllowed = true;
        dm->userId = QStringLiteral("1001");
        QElapsedTimer t;
        t.start();
        QCOMPARE(getVerifyCode(user), QString());
        QCOMPARE(login(user, code, 1), false);
        QVERIFY(dm->updatableFiles.isEmpty());
        QVERIFY(dm->productModels.isEmpty());
        QVERIFY(getCurrentUserInfo().tel.isEmpty());
        QCOMPARE(modifyCurrentUserInfo(UserInfo()), false);
        getImportExportUsability(QStringLiteral("KX-8"));
        QVERIFY(!dm->importAllowed && !dm->exportAllowed);
        QCOMPARE(postFeedback(QStringLiteral("index.php?a=add_cpqf")), false);
        // Refused at once, not after waiting out the 10 s time-outs.
        QVERIFY2(t.elapsed() < 8000, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
        const int calls = peer.requests().size();
        // The six calls send seven requests because login sends two, the same count failureResults
        // uses.
        QCOMPARE(calls, 7);
        if (hugeBytes > 0) // every transfer was cut off long before its end
            QVERIFY2(peer.bytesSent() < calls * total / 4, qPrintable(QString::number(peer.bytesSent())));
    }

    void refusedProfileChangeIsAFailure_data() {
        // The "status" rows check that 0, "0" and false all count as refusal, and that only 1
        // counts as success.
        QTest::addColumn<QByteArray>("body"); // empty: the reference server with an unknown user
        QTest::addColumn<bool>("result");
        QTest::newRow("unknown user") << QByteArray() << false;
        QTest::newRow("status 0") << QByteArray(R"({"status":0,"msg":"no"})") << false;
        QTest::newRow("status \"0\"") << QByteArray(R"({"status":"0"})") << false;
        QTest::newRow("status false") << QByteArray(R"({"status":false})") << false;
        QTest::newRow("status 1") << QByteArray(R"({"status":1,"msg":"success"})") << true;
    }
    void refusedProfileChangeIsAFailure() {
        QFETCH(QByteArray, body);
        QFETCH(bool, result);
        // Only built for rows with a body, and kept alive until the call returns. For the empty
        // row, the base stays the reference server that init set.
        std::unique_ptr<nettest::FixedReplyServer> fixed;
        if (!body.isEmpty()) {
            fixed.reset(new nettest::FixedReplyServer(body));
            useBase(fixed->baseUrl());
        }
        // An id the reference server does not know, so it refuses the change.
        dm->userId = QStringLiteral("no-such-user");
        UserInfo info;
        info.QQ = QStringLiteral("1");
        QCOMPARE(modifyCurrentUserInfo(info), result);
    }
};

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(TestWebService)
#include "tst_webservice.moc"
