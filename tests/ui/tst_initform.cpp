/*
 * Drives the start-up form through three outcomes: a remembered login that fails and offers retry,
 * offline or quit, the answers to that choice, and a version announcement that is newer or older
 * than the sample's. Each test points both deploy bases at a closed local port or a reference
 * server before building the InitForm. It then polls the form and the launcher in
 * GuiTestEnvironment, whose starts, quits and urls lists record what the form asked the platform
 * to do. The online override is forced on for the whole case, so failures come from the server and
 * not from the network check.
 */
#include "app/AppVersion.h"
#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "net/WebService.h"
#include "platform/Platform.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/InitForm.h"
#include "ui/MainWidget.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The start-up form as the view of the start-up work: main window, the
// retry / offline / quit choice, and a newer program version.
class TestInitForm : public QObject {
    Q_OBJECT
    DataManager* dm = DataManager::instance();
    // The account for every login; the retry test also passes it to InitForm as the remembered
    // login.
    const QString user = QStringLiteral("13800000000");

    // Web calls and file downloads share one base, so a closed port makes both fail and a live
    // server serves both.
    static void useBase(const QString& base) {
        DeployConfig::instance().set(QStringLiteral("web/primary"), base);
        DeployConfig::instance().set(QStringLiteral("files/primary"), base);
    }
    // The return value of login is not used; success is read from the user id that DataManager
    // holds afterwards.
    bool logIn() {
        const QString code = WebService::getVerifyCode(user);
        WebService::login(user, code, 1);
        return !dm->userId.isEmpty();
    }

private slots:
    void initTestCase() {
        GuiLook::initResources();
        // cleanupTestCase passes -1 to undo this.
        Platform::setOnlineOverride(1);
    }
    void cleanupTestCase() { Platform::setOnlineOverride(-1); }

    // The web service is down for a remembered login: the choice, never a restart.
    void serverDownOffersChoiceThenRetry() {
        // Started before the failure phase so that retry can switch to it at once.
        RefServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        GuiTestEnvironment env;
        // Nothing listens on this port, so each request is refused quickly instead of timing out.
        useBase(QStringLiteral("http://127.0.0.1:%1/").arg(nettest::closedPort()));
        InitForm init(user);
        init.show();
        QVERIFY(UiHarness::waitFor([&] { return init.isOfferingChoice(); }, 30000));
        QVERIFY(init.isVisible());
        // While the choice is offered there is no main window, no process start and no quit.
        QVERIFY(!init.mainWidget());
        QVERIFY(env.launcher.starts.isEmpty());
        QVERIFY(env.launcher.quits.isEmpty());
        for (const char* name : {"retryBtn", "offlineBtn", "quitBtn"})
            QVERIFY2(init.findChild<QPushButton*>(QLatin1String(name))->isVisible(), name);

        // The service is back: retry logs in and opens the main window.
        useBase(server.baseUrl());
        // The form leaves the choice state as soon as retry is clicked, before the network answer
        // comes.
        QVERIFY(UiHarness::clickButton(&init, QStringLiteral("retryBtn")));
        QVERIFY(!init.isOfferingChoice());
        QVERIFY(UiHarness::waitFor([&] { return init.mainWidget() != nullptr; }, 30000));
        QCOMPARE(dm->userName, user);
        QVERIFY(env.launcher.starts.isEmpty());
    }

    void choiceOfflineAndQuit_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("offline") << QStringLiteral("offlineBtn");
        QTest::newRow("quit") << QStringLiteral("quitBtn");
    }
    // No server runs here; the closed port alone brings up the choice.
    void choiceOfflineAndQuit() {
        QFETCH(QString, button);
        GuiTestEnvironment env;
        useBase(QStringLiteral("http://127.0.0.1:%1/").arg(nettest::closedPort()));
        InitForm init(user);
        init.show();
        QVERIFY(UiHarness::waitFor([&] { return init.isOfferingChoice(); }, 30000));
        QVERIFY(UiHarness::clickButton(&init, button));
        if (button == QLatin1String("quitBtn")) {
            // Quit asks the launcher for exactly one exit, with code 0, and opens no main window.
            QCOMPARE(env.launcher.quits, QList<int>{0});
            QVERIFY(!init.mainWidget());
        } else {
            // Offline opens a visible main window, sets offline mode and quits nothing.
            QVERIFY(init.mainWidget() && init.mainWidget()->isVisible());
            QVERIFY(dm->offlineMode);
            QVERIFY(env.launcher.quits.isEmpty());
        }
        QVERIFY(env.launcher.starts.isEmpty());
    }

    // The announced version is written into the sample catalogue; V3.4.0 is above and V3.2.0 below
    // the V3.3.5 that the sample holds.
    void newerVersion_data() {
        QTest::addColumn<QByteArray>("announced");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer, accepted") << QByteArray("V3.4.0") << QStringLiteral("pushButton01") << true;
        QTest::newRow("newer, dismissed") << QByteArray("V3.4.0") << QStringLiteral("closeBtn") << true;
        QTest::newRow("older") << QByteArray("V3.2.0") << QStringLiteral("pushButton01") << false;
    }
    // A newer version: the tip, the download, no process started, the folder
    // opened; an older one: nothing offered.
    void newerVersion() {
        QFETCH(QByteArray, announced);
        QFETCH(QString, answer);
        QFETCH(bool, offered);
        QTemporaryDir data;
        // Works on a copy so the edit never reaches the shared sample data.
        QVERIFY(TestSupport::copyTree(RefServerProcess::sampleDataDir(), data.path()));
        QVERIFY(TestSupport::replaceInFile(data.path() + QStringLiteral("/files/catalogue/SystemFile.ini"),
                                           "num=V3.3.5", "num=" + announced));
        RefServerProcess server;
        QVERIFY2(server.start(data.path()), qPrintable(server.errorText()));
        GuiTestEnvironment env;
        useBase(server.baseUrl());
        // The login happens here, so InitForm is given an empty user.
        QVERIFY(logIn());
        // Answers each modal prompt with the named button and records every prompt it sees.
        ModalWatcher watcher(answer);
        InitForm init{QString()};
        init.show();
        const QString installer = dm->fileDirectory + QStringLiteral("KorvexAssistantSetup-V3.3.5.exe");
        if (!offered) {
            QVERIFY(UiHarness::waitFor([&] { return init.mainWidget() != nullptr; }, 30000));
            QVERIFY(watcher.prompts.isEmpty());
            QVERIFY(!QFile::exists(installer));
            return;
        }
        // Both offered rows end with a single quit of code 0.
        QVERIFY(UiHarness::waitFor([&] { return !env.launcher.quits.isEmpty(); }, 30000));
        QCOMPARE(env.launcher.quits, QList<int>{0});
        QVERIFY(!init.mainWidget());
        QVERIFY(env.launcher.starts.isEmpty()); // nothing is ever run
        QCOMPARE(watcher.prompts.at(0).message, QStringLiteral("检测到有新版本发布，请升级后使用!"));
        // Dismissed: only the tip is shown, nothing is downloaded and no folder is opened.
        if (answer == QLatin1String("closeBtn")) {
            QCOMPARE(watcher.prompts.size(), 1);
            QVERIFY(!QFile::exists(installer));
            QVERIFY(env.launcher.urls.isEmpty());
            return;
        }
        // Accepted: the installer is on disk, a second prompt names its native path, and the file
        // directory is opened as a local URL.
        QVERIFY(QFile::exists(installer));
        QCOMPARE(watcher.prompts.size(), 2);
        QVERIFY2(watcher.prompts.at(1).message.contains(QDir::toNativeSeparators(installer)),
                 qPrintable(watcher.prompts.at(1).message));
        QCOMPARE(env.launcher.urls, QList<QUrl>{QUrl::fromLocalFile(dm->fileDirectory)});
    }
};

QTEST_MAIN(TestInitForm)
#include "tst_initform.moc"
