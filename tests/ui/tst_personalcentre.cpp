/*
 * Runs the personal centre against a reference web service process that initTestCase starts once
 * and points the web/primary setting at, with the online state forced on. Each test that needs an
 * account logs in through WebService with a freshly requested code, and checks what reached the
 * server by reading the reference server's whole state and picking out the logged-in user. The
 * verified mobile change is driven by a 10 ms timer that acts on the modal change dialog, because
 * clicking the phone button does not return until that dialog closes. The log-out and contact-link
 * tests check only what was handed to the environment's launcher, so no process or browser is
 * really started.
 */
#include "app/AppVersion.h"
#include "app/DeployConfig.h"
#include "app/InstanceGuard.h"
#include "data/DataManager.h"
#include "net/WebService.h"
#include "platform/Platform.h"
#include "service/PersoonlyClassForm.h"
#include "service/ShowWidgetForm.h"
#include "service/Widget01Form.h"
#include "service/Widget03Form.h"
#include "service/Widget04Form.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

// The personal centre against the reference web service: the demo
// account's profile, a verified contact change, saving, version, log out and
// the contact links.
class TestPersonalCentre : public QObject {
    Q_OBJECT
    RefServerProcess server;
    // Shared singleton; logIn reads its userId to tell whether the login took, and serverProfile
    // matches on it.
    DataManager* dm = DataManager::instance();
    const QString user = QStringLiteral("13800000000");
    // The code typed into the change dialog: the mobile test expects it to fail after a code was
    // requested for another number, and to succeed once one was requested for the number being
    // entered.
    const QString code = QStringLiteral("246810");

    // Lookups by object name; findChild returns null when nothing matches, so a renamed widget
    // makes the test crash at the call that uses it.
    static QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name)); }
    static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }

    // Stores the account as the system/user setting, asks the service for a code and logs in with
    // it; success is judged only by userId having been filled in.
    bool logIn() {
        dm->setSetting(QStringLiteral("system/user"), user);
        WebService::login(user, WebService::getVerifyCode(user), 1);
        return !dm->userId.isEmpty();
    }
    // Returns an empty object when no user matches, so a lookup such as value("tel") then yields
    // an empty string and the comparisons fail instead of crashing.
    QJsonObject serverProfile() {
        // The state path is appended directly to baseUrl, with no separator added.
        const BlockingHttp::Result r = BlockingHttp::get(QUrl(server.baseUrl() + QStringLiteral("_ref/state")));
        for (const QJsonValue& v : QJsonDocument::fromJson(r.body).object().value(QStringLiteral("users")).toArray())
            if (v.toObject().value(QStringLiteral("userid")).toString() == dm->userId)
                return v.toObject();
        return QJsonObject();
    }

private slots:
    // A server that fails to start stops the whole test case and reports its error text.
    void initTestCase() {
        GuiLook::initResources();
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        DeployConfig::instance().set(QStringLiteral("web/primary"), server.baseUrl());
        Platform::setOnlineOverride(1);
    }
    void cleanupTestCase() { Platform::setOnlineOverride(-1); }

    // The profile of the demo account; a new mobile number needs a code for
    // exactly that number and reaches the server only with "保 存".
    void profileAndVerifiedMobileChange() {
        GuiTestEnvironment env;
        QVERIFY(logIn());
        PersoonlyClassForm centre;
        centre.show();
        Widget01Form* page = centre.profilePage();
        // The profile is fetched in the background; the page reports busy until the reply has been
        // applied.
        QVERIFY(UiHarness::waitFor([&] { return !page->isBusy(); }, 15000));
        QCOMPARE(edit(page, "accountEdit")->text(), user);
        QCOMPARE(edit(page, "wechatEdit")->text(), QStringLiteral("kx_pilot"));
        QCOMPARE(edit(page, "qqEdit")->text(), QStringLiteral("10001"));
        QVERIFY(edit(page, "addressEdit")->text().contains(QStringLiteral("示例路")));
        // Phone and mail cannot be typed in place; they change only through the verified dialog.
        QVERIFY(edit(page, "phoneEdit")->isReadOnly());
        QVERIFY(edit(page, "mailEdit")->isReadOnly());
        QCOMPARE(dm->personalData.value(0), user);

        const QString newNumber = QStringLiteral("13911112222");
        QStringList messages;
        int step = 0;
        // Steps 0 to 3 drive the first dialog and steps 4 to 6 the second; ticks that match no
        // branch do nothing, so the timer keeps idling between the two clicks.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            ShowWidgetForm* d = page->changeDialog();
            // Waiting while the dialog is missing, hidden or busy makes each step act only on a
            // settled dialog; the empty-label checks in steps 1 and 5 additionally hold them until
            // the service has answered.
            if (!d || !d->isVisible() || d->isBusy())
                return;
            const QString infor = UiHarness::labelText(d, QStringLiteral("inforLabel"));
            if (step == 0) { // a code for another number first
                edit(d, "user")->setText(QStringLiteral("13933334444"));
                button(d, "CodeBtn")->click();
                step = 1;
            } else if (step == 1 && !infor.isEmpty()) {
                messages << infor;
                edit(d, "user")->setText(newNumber); // forgets that code
                edit(d, "line")->setText(code);
                button(d, "pushButton")->click();
                // Read straight after the click, so the wrong-code message must already be on the
                // label when the click returns.
                messages << UiHarness::labelText(d, QStringLiteral("inforLabel"));
                step = 2;
            } else if (step == 2) {
                // Its countdown runs; the next dialog asks for the new number.
                button(d, "closeBtn")->click();
                // No branch handles step 3, so this dialog run ends here and the phone field must
                // still hold the old number.
                step = 3;
            } else if (step == 4) {
                edit(d, "user")->setText(newNumber);
                button(d, "CodeBtn")->click();
                step = 5;
            } else if (step == 5 && !infor.isEmpty()) {
                messages << infor;
                edit(d, "line")->setText(code);
                button(d, "pushButton")->click();
                step = 6;
            }
        });
        poll.start(10);
        button(page, "phonoBtn")->click(); // runs until the dialog closes
        QCOMPARE(step, 3);
        QCOMPARE(messages, (QStringList{QStringLiteral("验证码已发送,请查看手机/邮箱!"), QStringLiteral("验证码错误!")}));
        QVERIFY(edit(page, "phoneEdit")->text() != newNumber);
        // Moving to step 4 before the second click lets the timer carry on in the new dialog.
        step = 4;
        button(page, "phonoBtn")->click();
        // Reaching step 6 means the click only returned after the correct code closed the dialog
        // and the number was applied.
        QCOMPARE(step, 6);
        QCOMPARE(edit(page, "phoneEdit")->text(), newNumber);
        // Not on the server before the save.
        QVERIFY(serverProfile().value(QStringLiteral("tel")).toString() != newNumber);

        edit(page, "wechatEdit")->setText(QStringLiteral("kx_pilot_2"));
        button(page, "pushButton")->click();
        QVERIFY(!button(page, "pushButton")->isEnabled()); // the save runs off the interface thread
        QVERIFY(UiHarness::waitFor([&] { return !page->isBusy(); }, 15000));
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("sucessLabel"))->isVisible());
        const QJsonObject stored = serverProfile();
        QCOMPARE(stored.value(QStringLiteral("tel")).toString(), newNumber);
        QCOMPARE(stored.value(QStringLiteral("VX")).toString(), QStringLiteral("kx_pilot_2"));
    }

    // The mode column carries the dialog's Mode enum as an int; sent says whether a code request
    // is expected to go out. A 10-digit mobile, a mail address in mobile mode and a number in mail
    // mode must all be refused.
    void contactDialogChecksTheValue_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sent");
        QTest::newRow("mobile") << int(ShowWidgetForm::Mobile) << "13911112222" << true;
        QTest::newRow("mobile: 10 digits") << int(ShowWidgetForm::Mobile) << "1391111222" << false;
        QTest::newRow("mobile: a mail address") << int(ShowWidgetForm::Mobile) << "pilot@korvex.example" << false;
        QTest::newRow("mail") << int(ShowWidgetForm::Mail) << "pilot@korvex.example" << true;
        QTest::newRow("mail: a number") << int(ShowWidgetForm::Mail) << "13911112222" << false;
    }
    void contactDialogChecksTheValue() {
        QFETCH(int, mode);
        QFETCH(QString, value);
        QFETCH(bool, sent);
        GuiTestEnvironment env;
        ShowWidgetForm d(static_cast<ShowWidgetForm::Mode>(mode));
        d.show();
        edit(&d, "user")->setText(value);
        button(&d, "CodeBtn")->click();
        QVERIFY(UiHarness::waitFor([&] { return !d.isBusy(); }, 15000));
        QCOMPARE(UiHarness::labelText(&d, QStringLiteral("inforLabel")),
                 sent ? QStringLiteral("验证码已发送,请查看手机/邮箱!") : QStringLiteral("请输入正确的邮箱或者手机号"));
        // After a successful request the code button counts down; waiting up to 1.6 s for the 59 s
        // text shows that the countdown has started and ticks.
        if (sent)
            QVERIFY(UiHarness::waitFor([&] { return button(&d, "CodeBtn")->text() == QStringLiteral("59s后重发"); }, 1600));
    }

    // The version text is pinned, so changing AppVersion means updating this test.
    void versionPageShowsTheOneVersion() {
        GuiTestEnvironment env;
        PersoonlyClassForm centre;
        centre.goToPage(1);
        QCOMPARE(centre.currentPage(), 1);
        QCOMPARE(centre.versionPage()->versionText(), QStringLiteral("当前软件版本：") + AppVersion::text());
        QCOMPARE(AppVersion::text(), QStringLiteral("V3.3.5"));
    }

    // Log out: key "1", the guard free before the new process starts, quit 0.
    void logOutRestarts() {
        GuiTestEnvironment env;
        // The process id keeps the key unique to this run.
        const QString key = QStringLiteral("korvex-personal-test-%1").arg(QCoreApplication::applicationPid());
        // The guard held here stands for the running application's own; newcomerGotGuard can only
        // become true if logging out releases it before the launcher is called.
        InstanceGuard guard;
        QVERIFY(guard.acquire(key));
        bool newcomerGotGuard = false;
        QString keyWhenStarted;
        // Runs when the launcher is asked to start the new process, recording the guard and the
        // system/key setting as they are at that moment.
        env.launcher.onStart = [&] {
            InstanceGuard newcomer;
            newcomerGotGuard = newcomer.acquire(key);
            keyWhenStarted = dm->setting(QStringLiteral("system/key"));
        };
        PersoonlyClassForm centre;
        centre.show();
        QVERIFY(UiHarness::clickButton(&centre, QStringLiteral("pushButton05")));
        QVERIFY(newcomerGotGuard);
        QCOMPARE(keyWhenStarted, QStringLiteral("1"));
        QCOMPARE(env.launcher.starts.size(), 1);
        // The restart must reuse this executable and the same arguments without the program name,
        // followed by exactly one quit with code 0.
        QCOMPARE(env.launcher.starts.at(0).program, QCoreApplication::applicationFilePath());
        QCOMPARE(env.launcher.starts.at(0).arguments, QCoreApplication::arguments().mid(1));
        QCOMPARE(env.launcher.quits, QList<int>{0});
    }

    // Only http and https links that have a host may be opened; commands, local files, scripts, a
    // missing host and an empty link must all be refused.
    void contactLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.com/wechat" << true;
        QTest::newRow("https") << "https://example.com/a?b=c" << true;
        QTest::newRow("command line") << "cmd.exe /c calc" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "http:///x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void contactLinks() {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        GuiTestEnvironment env;
        // One code entry and one photo entry share the row's link, so each page button tries it
        // once.
        dm->contactCodes = {PictureEntry{QStringLiteral("code"), link, QString(), QStringLiteral("code1.png")}};
        dm->contactPhotos = {PictureEntry{QStringLiteral("photo"), link, QString(), QStringLiteral("photo1.png")}};
        Widget04Form page;
        page.show();
        QCOMPARE(page.codeButtons().size(), 1);
        QCOMPARE(page.photoButtons().size(), 1);
        page.codeButtons().at(0)->click();
        page.photoButtons().at(0)->click();
        // One URL per button when the link is allowed and none otherwise; a link must never be run
        // as a program either.
        QCOMPARE(env.launcher.urls.size(), opened ? 2 : 0);
        if (opened)
            QCOMPARE(env.launcher.urls.at(0), QUrl(link));
        QVERIFY(env.launcher.starts.isEmpty());
    }
};

QTEST_MAIN(TestPersonalCentre)
#include "tst_personalcentre.moc"
