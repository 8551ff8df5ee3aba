/*
 * Exercises the login dialog against one reference web service that runs for the whole case.
 * Before each test both deploy bases are pointed at that server and the online check is forced on.
 * The tests type into the dialog's named child widgets, click its buttons and poll with UiHarness.
 * They then read the dialog's status, its info label, the settings DataManager keeps and the
 * server's request log. Later tests hand a successful login to InitForm and to a second
 * StartupSequence to show what it leaves for the next start. Language and online override are
 * reset after every test, so rows do not leak into each other.
 */
#include "app/DeployConfig.h"
#include "app/StartupSequence.h"
#include "data/DataManager.h"
#include "platform/Platform.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/InforForm.h"
#include "ui/InitForm.h"
#include "ui/MainWidget.h"
#include "ui/QLoginForm.h"
#include "ui/UiLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

// The login dialog against the reference web service: code request, the
// checks before a login, the login itself and what it leaves behind.
class TestLoginForm : public QObject {
    Q_OBJECT
    RefServerProcess server;
    DataManager* dm = DataManager::instance();
    const QString user = QStringLiteral("13800000000");
    const QString code = QStringLiteral("246810"); // the data set's fixed code

    static QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name)); }
    static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }
    static QCheckBox* box(QWidget* w) { return w->findChild<QCheckBox*>(QStringLiteral("checkBox")); }
    // The dialog's single status line, which both the code request and the login write to.
    static QString infor(QWidget* w) { return UiHarness::labelText(w, QStringLiteral("inforLabel")); }

    // Asks for a code for `account` and waits for the answer.
    static bool requestCode(QLoginForm& form, const QString& account) {
        edit(&form, "user")->setText(account);
        button(&form, "CodeBtn")->click();
        // A request refused before any network call still counts as answered, because only a
        // non-empty label and an idle form are awaited. The helper returns false only after 15 s
        // without either.
        return UiHarness::waitFor([&] { return !form.isBusy() && !infor(&form).isEmpty(); }, 15000);
    }

    void useServer() {
        DeployConfig::instance().set(QStringLiteral("web/primary"), server.baseUrl());
        DeployConfig::instance().set(QStringLiteral("files/primary"), server.baseUrl());
    }

private slots:
    void initTestCase() {
        // The full look is applied because the label colours checked later come from its style
        // sheet.
        GuiLook::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        // The one server for all tests; if it does not start, the whole case stops here.
        QVERIFY2(server.start(), qPrintable(server.errorText()));
    }
    void init() {
        useServer();
        Platform::setOnlineOverride(1);
    }
    void cleanup() {
        UiLanguage::setEnglish(false);
        Platform::setOnlineOverride(-1);
    }

    void form() {
        GuiTestEnvironment env;
        // A stored account is expected to pre-fill the account field when the dialog opens.
        dm->setSetting(QStringLiteral("system/user"), user);
        QLoginForm form;
        form.show();
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(edit(&form, "user")->text(), user);
        QCOMPARE(edit(&form, "user")->placeholderText(), QStringLiteral("邮箱号/(+86)手机号"));
        QCOMPARE(edit(&form, "pwdLine")->placeholderText(), QStringLiteral("请输入验证码"));
        QCOMPARE(button(&form, "CodeBtn")->text(), QStringLiteral("获取验证码"));
        QCOMPARE(button(&form, "LanBtn")->text(), QStringLiteral("English"));
        QCOMPARE(button(&form, "modeBtn")->text(), QStringLiteral("离线模式"));
        QCOMPARE(UiHarness::labelText(&form, QStringLiteral("inforLabel_2")), QStringLiteral("未注册账号登录将自动注册"));
        // Any non-empty code, even the single digit below, enables the login button.
        QVERIFY(!button(&form, "loginBtn")->isEnabled());
        edit(&form, "pwdLine")->setText(QStringLiteral("1"));
        QVERIFY(button(&form, "loginBtn")->isEnabled());
        // Editing the account clears the code field and disables the login.
        edit(&form, "user")->setText(user + QStringLiteral("9"));
        QVERIFY(edit(&form, "pwdLine")->text().isEmpty());
        QVERIFY(!button(&form, "loginBtn")->isEnabled());
    }

    // Status 3 means a malformed account and 0 means no network. In both the error text appears
    // and no code is sent. Status 1 means sent, for an 11-digit number or a mail address alike.
    void codeRequestChecksTheAccount_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("10 digits") << "1380000000" << true << 3 << "请输入正确信息，仍旧异常联系售后！";
        QTest::newRow("offline") << "13800000000" << false << 0 << "网络异常,请稍后再试!";
        QTest::newRow("11 digits") << "13800000000" << true << 1 << "验证码已发送,请查看手机/邮箱!";
        QTest::newRow("mail") << "pilot@korvex.example" << true << 1 << "验证码已发送,请查看手机/邮箱!";
    }
    void codeRequestChecksTheAccount() {
        QFETCH(QString, account);
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QString, text);
        GuiTestEnvironment env;
        // Set per row; cleanup puts it back to -1.
        Platform::setOnlineOverride(online ? 1 : 0);
        QLoginForm form;
        form.show();
        QVERIFY(requestCode(form, account));
        QCOMPARE(form.status(), status);
        QCOMPARE(infor(&form), text);
        QLabel* label = form.findChild<QLabel*>(QStringLiteral("inforLabel"));
        // Only status 1 sets the info state; each other status sets error.
        QCOMPARE(label->property("state").toString(), status == 1 ? QStringLiteral("info") : QStringLiteral("error"));
        // The style sheet turns the state into the colour.
        const QColor colour = label->palette().color(QPalette::WindowText);
        QCOMPARE(colour, status == 1 ? QColor(0x4F, 0xB3, 0xFF) : QColor(0xE5, 0x48, 0x4D));
        if (status != 1)
            return;
        // The countdown: 59 a second later, and no second request meanwhile.
        QVERIFY(UiHarness::waitFor([&] { return button(&form, "CodeBtn")->text() == QStringLiteral("59s后重发"); }, 1600));
        // Requests are counted from this point, so only the second click is judged. 100 ms later
        // none of the new requests may target the code endpoint.
        const int before = nettest::requests(server).size();
        button(&form, "CodeBtn")->click();
        QTest::qWait(100);
        int codeRequests = 0;
        for (const nettest::LoggedRequest& r : nettest::requests(server).mid(before))
            codeRequests += r.target.contains(QLatin1String("getYanZhengCode"));
        QCOMPARE(codeRequests, 0);
    }

    void loginRefusals_data() {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accountChanged");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong code") << true << "135791" << false << "验证码错误!";
        // The code is right here; only the unticked privacy box refuses the login.
        QTest::newRow("box unticked, right code") << false << "246810" << false << "请阅读隐私协议并勾选！";
        // A code asked for one number never confirms another.
        QTest::newRow("code of another number") << true << "246810" << true << "验证码错误!";
    }
    void loginRefusals() {
        QFETCH(bool, ticked);
        QFETCH(QString, typed);
        QFETCH(bool, accountChanged);
        QFETCH(QString, text);
        GuiTestEnvironment env;
        QLoginForm form;
        form.show();
        QVERIFY(requestCode(form, user));
        QCOMPARE(form.status(), 1);
        // The account changes before the code is typed, since editing the account clears the code
        // field.
        if (accountChanged)
            edit(&form, "user")->setText(QStringLiteral("13900000000"));
        box(&form)->setChecked(ticked);
        edit(&form, "pwdLine")->setText(typed);
        button(&form, "loginBtn")->click();
        QCOMPARE(infor(&form), text);
        QVERIFY(form.result() != QDialog::Accepted);
        // After a refusal the key is still "1" and no user is stored; a successful login writes
        // "0" and the account.
        QCOMPARE(dm->setting(QStringLiteral("system/key")), QStringLiteral("1"));
        QVERIFY(dm->setting(QStringLiteral("system/user")).isEmpty());
    }

    // The server does not take the login (no user id): nothing is written.
    void rejectedLoginWritesNothing() {
        GuiTestEnvironment env;
        QLoginForm form;
        form.show();
        QVERIFY(requestCode(form, user));
        // The base switches only after the code request, so only the login reaches the route that
        // answers with bad JSON.
        DeployConfig::instance().set(QStringLiteral("web/primary"), server.baseUrl() + QStringLiteral("_badjson/"));
        box(&form)->setChecked(true);
        edit(&form, "pwdLine")->setText(code);
        button(&form, "loginBtn")->click();
        // Checked right after the click, because the button stays disabled only while the login
        // request runs.
        QVERIFY(!button(&form, "loginBtn")->isEnabled()); // the request runs
        QVERIFY(UiHarness::waitFor([&] { return !form.isBusy(); }, 15000));
        // A reply without a user id ends as LoginRejected, and no key, user or showPwd setting is
        // written.
        QCOMPARE(form.status(), int(QLoginForm::LoginRejected));
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(dm->setting(QStringLiteral("system/key")), QStringLiteral("1"));
        QVERIFY(dm->setting(QStringLiteral("system/user")).isEmpty());
        QVERIFY(dm->setting(QStringLiteral("system/showPwd")).isEmpty());
    }

    // The whole first start: login, start-up form, main window; the next
    // start with that key skips the login.
    void loginThenStartUpThenSecondStart() {
        GuiTestEnvironment env;
        const int before = nettest::requests(server).size();
        {
            QLoginForm form;
            form.show();
            QVERIFY(requestCode(form, user));
            box(&form)->setChecked(true);
            edit(&form, "pwdLine")->setText(code);
            button(&form, "loginBtn")->click();
            QVERIFY(UiHarness::waitFor([&] { return form.result() == QDialog::Accepted; }, 15000));
        }
        QSettings settings(dm->settingsPath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("system/key")).toString(), QStringLiteral("0"));
        QCOMPARE(settings.value(QStringLiteral("system/user")).toString(), user);
        QCOMPARE(settings.value(QStringLiteral("system/showPwd")).toString(), QStringLiteral("1"));
        // The stored language is "ch" for a login in the default language and "en" after the
        // English switch.
        QCOMPARE(settings.value(QStringLiteral("system/remarks1")).toString(), QStringLiteral("ch"));
        {
            InitForm init{QString()};
            init.show();
            QVERIFY(UiHarness::waitFor([&] { return init.mainWidget() && init.mainWidget()->isVisible(); }, 30000));
            QVERIFY(!init.isVisible());
        }
        QStringList targets;
        for (const nettest::LoggedRequest& r : nettest::requests(server).mid(before))
            targets << r.target;
        // Every request since the login must include the login call, the catalogues, a slide
        // picture and both product lists.
        const QString all = targets.join(QLatin1Char('\n'));
        for (const char* part : {"a=login", "files/catalogue/OnlineDevice.ini", "files/catalogue/FAQ-CN.ini",
                                 "files/pictures/slide1.png", "files/catalogue/Product_ID_List.csv",
                                 "a=getlist_xinghao"})
            QVERIFY2(all.contains(QLatin1String(part)), part);
        QVERIFY(!dm->faqEntries.isEmpty());

        // Second start: the stored key skips the login dialog.
        StartupSequence second;
        // The process id makes the key unique to this test run.
        second.guardKey = QStringLiteral("korvex-login-test-%1").arg(QCoreApplication::applicationPid());
        // Fixed to CN so the run does not depend on a real lookup.
        second.countryLookup = [] { return QStringLiteral("CN"); };
        // Drops what the first start left in memory, so only the stored settings carry over to the
        // second run.
        dm->reset();
        dm->networkWarningPending = false;
        const StartupSequence::Result r = second.run();
        // The stored key gives loginNeeded 0 and returns the account, and InitForm logs that user
        // in without the dialog.
        QCOMPARE(r.loginNeeded, 0);
        QCOMPARE(r.user, user);
        InitForm init(r.user);
        init.show();
        QVERIFY(UiHarness::waitFor([&] { return init.mainWidget() != nullptr; }, 30000));
        QCOMPARE(dm->userName, user);
    }

    void englishSwitch() {
        GuiTestEnvironment env;
        QLoginForm form;
        form.show();
        // The switch changes DataManager's language flag and every label at once; the language
        // button then names the other language.
        button(&form, "LanBtn")->click();
        QCOMPARE(button(&form, "LanBtn")->text(), QStringLiteral("中文简体"));
        QVERIFY(dm->english);
        QCOMPARE(button(&form, "CodeBtn")->text(), QStringLiteral("Get code"));
        QVERIFY(requestCode(form, user));
        QCOMPARE(infor(&form), QStringLiteral("Code sent, please check your phone or mailbox!"));
        box(&form)->setChecked(true);
        edit(&form, "pwdLine")->setText(code);
        button(&form, "loginBtn")->click();
        QVERIFY(UiHarness::waitFor([&] { return form.result() == QDialog::Accepted; }, 15000));
        // The language in use at login is stored as "en".
        QCOMPARE(dm->setting(QStringLiteral("system/remarks1")), QStringLiteral("en"));
        InitForm init{QString()};
        init.show();
        QVERIFY(UiHarness::waitFor([&] { return init.mainWidget() != nullptr; }, 30000));
        // The English catalogues were loaded.
        QVERIFY(!dm->faqEntries.isEmpty());
        QFile faq(dm->fileDirectory + QStringLiteral("FAQ-EN.ini"));
        QVERIFY(faq.exists());
        QVERIFY(!dm->faqEntries.at(0).root.isEmpty());
        // An ASCII first character in the first FAQ root shows the entries came from FAQ-EN.ini.
        QVERIFY(dm->faqEntries.at(0).root.at(0).unicode() < 0x80);
        // And back.
        button(&form, "LanBtn")->click();
        QCOMPARE(button(&form, "LanBtn")->text(), QStringLiteral("English"));
        QVERIFY(!dm->english);
        QCOMPARE(button(&form, "loginBtn")->text(), QStringLiteral("登 录"));
    }

    void privacyDialog_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("agreed");
        // Only agree ticks the privacy box; disagree and close both quit with code 0.
        QTest::newRow("agree") << "agreeBtn" << true;
        QTest::newRow("disagree") << "disagreeBtn" << false;
        QTest::newRow("close") << "closeBtn" << false;
    }
    // First start (the agreement pending): the dialog comes first; declining ends with 0.
    void privacyDialog() {
        QFETCH(QString, answer);
        QFETCH(bool, agreed);
        GuiTestEnvironment env;
        const QString marker = dm->fileDirectory + QStringLiteral("TEST.txt");
        // An empty TEST.txt puts the form in the agreement-pending state. Agreeing deletes it and
        // declining leaves it, as checked at the end.
        QFile(marker).open(QIODevice::WriteOnly);
        // The agreement text is read from this local catalogue, so it must be fetched before the
        // dialog opens.
        QVERIFY(UiHarness::fetch(QUrl(server.baseUrl() + QStringLiteral("files/catalogue/Login-CN.ini")),
                                 dm->fileDirectory + QStringLiteral("Login-CN.ini")));
        QLoginForm form;
        QString shownText;
        bool answered = false;
        // The dialog runs its own loop: a timer answers it from inside.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<InforForm*>(UiHarness::activeModal());
            // The answered flag keeps the timer from clicking a second time once the dialog has
            // its answer.
            if (!dialog || answered || !dialog->isVisible())
                return;
            shownText = dialog->findChild<QTextBrowser*>()->toPlainText();
            answered = UiHarness::clickButton(dialog, answer);
        });
        poll.start(10);
        form.show();
        QVERIFY(UiHarness::waitFor([&] { return answered; }, 8000));
        QVERIFY(!shownText.isEmpty());
        QCOMPARE(box(&form)->isChecked(), agreed);
        QCOMPARE(QFile::exists(marker), !agreed);
        QCOMPARE(env.launcher.quits, agreed ? QList<int>{} : QList<int>{0});
    }

    // Offline mode twice, then the login: no list is doubled.
    void offlineModeLoadsLocalCataloguesOnce() {
        GuiTestEnvironment env;
        // Offline mode reads only local files, so the four catalogues are fetched into the file
        // directory first.
        for (const char* name : {"FAQ-CN.ini", "Maintenance.ini", "Promotion-CN.ini", "OnlineDevice.ini"})
            QVERIFY(UiHarness::fetch(QUrl(server.baseUrl() + QStringLiteral("files/catalogue/") + QLatin1String(name)),
                                     dm->fileDirectory + QLatin1String(name)));
        QLoginForm form;
        int windows = 0;
        // The offline window hook is swapped for a counter that also checks the language is not
        // English, and it is restored at the end.
        const auto saved = QLoginForm::offlineWindow();
        QLoginForm::offlineWindow() = [&](QWidget*, bool english) {
            ++windows;
            QVERIFY(!english);
        };
        button(&form, "modeBtn")->click();
        // Sizes after the first click; the second click must leave all three lists at these sizes.
        const int faq = dm->faqEntries.size();
        const int types = dm->productTypes.size();
        const int codes = dm->contactCodes.size();
        QVERIFY(faq > 0 && types > 0);
        QVERIFY(dm->offlineMode);
        button(&form, "modeBtn")->click();
        QCOMPARE(windows, 2);
        QCOMPARE(dm->faqEntries.size(), faq);
        QCOMPARE(dm->productTypes.size(), types);
        QCOMPARE(dm->contactCodes.size(), codes);
        QLoginForm::offlineWindow() = saved;
    }
};

QTEST_MAIN(TestLoginForm)
#include "tst_loginform.moc"
