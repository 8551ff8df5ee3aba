/*
 * Tests StartupLoader, the work between login and main window. It downloads the catalogue and
 * picture files listed by the login, checks them against the reported MD5, replaces the local
 * files, loads them into DataManager, and reports an Outcome through its finished signal. Each
 * test starts a reference server process on loopback. freshRoot gives DataManager a new temporary
 * root and points the primary web URL at that server. logIn fills dm->updatableFiles before the
 * loader runs. Figures reports request counts, rejected, replaced and failed files, and elapsed
 * time.
 */
#include "app/AppVersion.h"
#include "app/DeployConfig.h"
#include "app/StartupLoader.h"
#include "data/DataManager.h"
#include "net/WebService.h"
#include "platform/Platform.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Lets QSignalSpy hold Outcome in a QVariant so that value<Outcome>() can read it back;
// initTestCase also registers the type at run time.
Q_DECLARE_METATYPE(StartupLoader::Outcome)

// The start-up work between login and main window, against the reference
// services on loopback and a fresh data root.
class TestStartupLoader : public QObject {
    Q_OBJECT
    DataManager* dm = DataManager::instance();
    // The login shared by the manual login and the remembered-user runs.
    const QString user = QStringLiteral("13800000000");
    // Each freshRoot replaces the pointer, which deletes the previous temporary root.
    std::unique_ptr<QTemporaryDir> root;

    // The order matters: reset, then redirect the documents root, then initDirectories, so that
    // the folders are built under the new root.
    void freshRoot(RefServerProcess& server) {
        root = std::make_unique<QTemporaryDir>();
        dm->reset();
        Platform::setDocumentsOverride(root->path());
        dm->initDirectories(false);
        DeployConfig::instance().set(QStringLiteral("web/primary"), server.baseUrl());
    }

    // The login dialog's part: a code, then the login that lists the files to update.
    bool logIn() {
        const QString code = WebService::getVerifyCode(user);
        // The comma operator discards login's return value; success is judged only by dm->userId
        // being filled.
        return !code.isEmpty() && (WebService::login(user, code, 1), !dm->userId.isEmpty());
    }

    StartupLoader::Outcome run(StartupLoader& loader, const QString& startUser, int timeoutMs = 30000) {
        QSignalSpy finished(&loader, &StartupLoader::finished);
        loader.start(startUser);
        // The isEmpty check covers a finished signal emitted inside start(), before wait() began
        // listening.
        if (!finished.wait(timeoutMs) && finished.isEmpty())
            return static_cast<StartupLoader::Outcome>(-1);
        return finished.at(0).at(0).value<StartupLoader::Outcome>();
    }

    static int countTargets(const RefServerProcess& server, const QString& part) {
        int n = 0;
        // Each logged request whose target contains part adds one, because the bool converts to 0
        // or 1.
        for (const nettest::LoggedRequest& r : nettest::requests(server))
            n += r.target.contains(part);
        return n;
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<StartupLoader::Outcome>();
        // Forced online for the whole case; webServiceDownIsUnreachable switches it off for one
        // row only.
        Platform::setOnlineOverride(1);
    }
    void cleanupTestCase() {
        Platform::setOnlineOverride(-1);
        Platform::setDocumentsOverride(QString());
    }

    // The default request limit is 20000 ms when none is set.
    void defaultTimeoutIsTwentySeconds() { QCOMPARE(StartupLoader().requestTimeout(), 20000); }

    // First start: every catalogue and picture arrives and is loaded; the
    // second start with nothing changed downloads no catalogue again.
    void freshStartThenNothingChanged() {
        RefServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        freshRoot(server);
        QVERIFY(logIn());
        // Checks that the login listed enough files for the checks below to mean something.
        QVERIFY(dm->updatableFiles.size() >= 12);
        StartupLoader loader;
        QCOMPARE(run(loader, QString()), StartupLoader::Ready);
        const StartupLoader::Figures first = loader.figures();
        QVERIFY(first.md5Rejected.isEmpty());
        QVERIFY2(first.failed.isEmpty(), qPrintable(first.failed.join(' ')));
        // "Promotion-EN.ini" is listed twice but fetched once.
        QCOMPARE(first.catalogueRequests, dm->updatableFiles.size() - 1);
        // Catalogues go to fileDirectory, while pictures and the product-ID lists go to
        // systemDirectory.
        for (const char* name : {"OnlineDevice.ini", "FAQ-CN.ini", "SystemFile.ini", "Promotion-CN.ini"})
            QVERIFY2(QFile::exists(dm->fileDirectory + QLatin1String(name)), name);
        for (const char* name : {"slide1.png", "code1.png", "Product_ID_List.csv", "Product_ID_List._Sendor.csv"})
            QVERIFY2(QFile::exists(dm->systemDirectory + QLatin1String(name)), name);
        QVERIFY(!dm->faqEntries.isEmpty());
        QVERIFY(!dm->directDevices.isEmpty());
        QVERIFY(!dm->transmitterIdList.isEmpty());
        QVERIFY(countTargets(server, QStringLiteral("files/catalogue/FAQ-CN.ini")) == 1);
        QVERIFY(countTargets(server, QStringLiteral("files/pictures/slide1.png")) == 1);
        const int faq = dm->faqEntries.size();

        // Second start of a remembered user: the login finds nothing changed.
        StartupLoader again;
        // With a user name, the loader logs in by itself; the login finds nothing changed, so the
        // files loaded earlier are reused.
        QCOMPARE(run(again, user), StartupLoader::Ready);
        const StartupLoader::Figures second = again.figures();
        QCOMPARE(second.catalogueRequests, 0);
        QVERIFY(dm->updatableFiles.isEmpty());
        QCOMPARE(countTargets(server, QStringLiteral("files/catalogue/FAQ-CN.ini")), 1);
        QCOMPARE(countTargets(server, QStringLiteral("files/pictures/slide1.png")), 1);
        // Only the product-ID lists come again (they are never cached).
        QCOMPARE(second.pictureRequests, 2);
        // The FAQ count is unchanged, so it was loaded again from the local copy.
        QCOMPARE(dm->faqEntries.size(), faq);
        qInfo("first start: %d catalogue + %d picture requests in %lld ms; unchanged start: %d + %d in %lld ms",
              first.catalogueRequests, first.pictureRequests, first.elapsedMs, second.catalogueRequests,
              second.pictureRequests, second.elapsedMs);
    }

    // The served bytes no longer have the MD5 the login reported: the old file stays.
    void catalogueWithWrongMd5KeepsTheOldFile() {
        QTemporaryDir data;
        // A private copy of the sample data, so that files can be changed without touching the
        // shared sample.
        QVERIFY(TestSupport::copyTree(RefServerProcess::sampleDataDir(), data.path()));
        RefServerProcess server;
        QVERIFY2(server.start(data.path()), qPrintable(server.errorText()));
        freshRoot(server);
        const QString local = dm->fileDirectory + QStringLiteral("SystemFile.ini");
        // The local copy already exists with known content; the server copy is changed after
        // login, so its MD5 no longer matches the reported one.
        QVERIFY(TestSupport::writeFile(local, "[Software]\nnum=V3.3.5\n"));
        QVERIFY(logIn());
        // Changed between the login's MD5 and the download.
        QVERIFY(TestSupport::replaceInFile(data.path() + QStringLiteral("/files/catalogue/SystemFile.ini"), "num=V3.3.5",
                          "num=V3.3.5\nextra=1"));
        StartupLoader loader;
        QCOMPARE(run(loader, QString()), StartupLoader::Ready);
        QCOMPARE(loader.figures().md5Rejected, QStringList{local});
        QFile f(local);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[Software]\nnum=V3.3.5\n"));
        // The other files were taken.
        QVERIFY(loader.figures().replaced.contains(dm->fileDirectory + QStringLiteral("FAQ-CN.ini")));
        // No temporary or backup files remain after the replacements.
        QVERIFY(QDir(dm->fileDirectory).entryList(QStringList{"*.new", "*.tmp", "*~"}, QDir::Files).isEmpty());
    }

    // A picture whose server never answers: start-up goes on after its time-out.
    void hungPictureTimesOut() {
        QTemporaryDir data;
        QVERIFY(TestSupport::copyTree(RefServerProcess::sampleDataDir(), data.path()));
        // Sends one picture URL under _hang/, which the reference server never answers.
        QVERIFY(TestSupport::replaceInFile(data.path() + QStringLiteral("/files/catalogue/Promotion-CN.ini"),
                          "@BASE@files/pictures/slide2.png", "@BASE@_hang/files/pictures/slide2.png"));
        RefServerProcess server;
        QVERIFY2(server.start(data.path()), qPrintable(server.errorText()));
        freshRoot(server);
        QVERIFY(logIn());
        StartupLoader loader;
        loader.setRequestTimeout(1500);
        QElapsedTimer t;
        t.start();
        QCOMPARE(run(loader, QString()), StartupLoader::Ready);
        // At least 1500 ms shows the loader waited the full limit set above; under 15000 ms shows
        // it then moved on.
        QVERIFY(t.elapsed() >= 1500);
        QVERIFY(t.elapsed() < 15000);
        QCOMPARE(loader.figures().failed.size(), 1);
        QVERIFY(loader.figures().failed.at(0).contains(QLatin1String("_hang/")));
        // The hung picture is never written, while the other picture still arrives.
        QVERIFY(!QFile::exists(dm->systemDirectory + QStringLiteral("slide2.png")));
        QVERIFY(QFile::exists(dm->systemDirectory + QStringLiteral("slide1.png")));
    }

    // The web service is down for a remembered user: the run ends, unreachable.
    void webServiceDownIsUnreachable_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("refused") << QStringLiteral("refused");
        QTest::newRow("no answer") << QStringLiteral("hang");
        QTest::newRow("machine offline") << QStringLiteral("offline");
    }
    void webServiceDownIsUnreachable() {
        QFETCH(QString, how);
        RefServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        freshRoot(server);
        // The three rows break the service in different ways: a closed port, a path that never
        // answers, or the machine forced offline.
        if (how == QLatin1String("refused"))
            DeployConfig::instance().set(QStringLiteral("web/primary"),
                                         QStringLiteral("http://127.0.0.1:%1/").arg(nettest::closedPort()));
        else if (how == QLatin1String("hang"))
            DeployConfig::instance().set(QStringLiteral("web/primary"), server.baseUrl() + QStringLiteral("_hang/"));
        else
            Platform::setOnlineOverride(0);
        StartupLoader loader;
        // 60 s leaves room for the hang row, which waits out the default request limit.
        const StartupLoader::Outcome outcome = run(loader, user, 60000);
        // Restored before the check, so that a failing QCOMPARE, which returns at once, cannot
        // leave later tests offline.
        Platform::setOnlineOverride(1);
        QCOMPARE(outcome, StartupLoader::Unreachable);
        QVERIFY(!loader.isRunning());
    }

    // Rows are judged against the running version, which the "same" row shows to be V3.3.5. Parts
    // compare as numbers, so V3.3.10 is newer although it sorts lower as text, and a value that is
    // not a version is never offered.
    void versionCheck_data() {
        QTest::addColumn<QByteArray>("announced");
        QTest::addColumn<bool>("offered");
        QTest::newRow("same") << QByteArray("V3.3.5") << false;
        QTest::newRow("older") << QByteArray("V3.2.9") << false;
        QTest::newRow("numerically newer") << QByteArray("V3.3.10") << true;
        QTest::newRow("newer major") << QByteArray("V4.0.0") << true;
        QTest::newRow("not a version") << QByteArray("latest") << false;
    }
    void versionCheck() {
        QFETCH(QByteArray, announced);
        QFETCH(bool, offered);
        QTemporaryDir data;
        QVERIFY(TestSupport::copyTree(RefServerProcess::sampleDataDir(), data.path()));
        QVERIFY(TestSupport::replaceInFile(data.path() + QStringLiteral("/files/catalogue/SystemFile.ini"), "num=V3.3.5",
                          "num=" + announced));
        RefServerProcess server;
        QVERIFY2(server.start(data.path()), qPrintable(server.errorText()));
        freshRoot(server);
        QVERIFY(logIn());
        StartupLoader loader;
        QCOMPARE(run(loader, QString()), offered ? StartupLoader::NewVersion : StartupLoader::Ready);
        // softwareNum keeps the announced text exactly, whether or not an update is offered.
        QCOMPARE(dm->softwareNum, QString::fromLatin1(announced));
    }
};

QTEST_GUILESS_MAIN(TestStartupLoader)
#include "tst_startuploader.moc"
