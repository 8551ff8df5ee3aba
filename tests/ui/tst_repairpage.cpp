/*
 * Exercises the after-sales repair pages through their own widgets against servers started once in
 * initTestCase: a MariaDB store, the reference server, a mail peer and a message endpoint, all
 * held by aftersales::Servers. Tests fill widgets by object name with fillProduct and fillContact,
 * click buttons, and wait on signals such as submissionEnded and lookupEnded. They then compare
 * the page state with what the servers recorded: stored rows, mails and message requests. init()
 * empties the store and forces the online state before every test. Because each test reads mail
 * and message counts as baselines first, earlier traffic does not disturb later counts.
 */
#include "net/AttachmentList.h"
#include "net/ServiceWorker.h"
#include "service/AccountItem.h"
#include "service/AddProductForm.h"
#include "service/RepairWidgetForm.h"
#include "service/ReportWidgetForm.h"
#include "service/SelectProductForm.h"
#include "service/SelectWidgetForm.h"
#include "tests/net/AfterSalesFixture.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

// The repair page driven like a user would, against the MariaDB fixture,
// the reference server, an aiosmtpd peer and a scripted message endpoint.
class TestRepairPage : public QObject {
    Q_OBJECT
    aftersales::Servers servers;

    template <typename T>
    static T* child(QWidget* root, const char* name) {
        // findChild returns nullptr when no child of that type has the name.
        return root->findChild<T*>(QLatin1String(name));
    }
    // Fills every product field that the validation test checks, so clearing any single one of
    // them triggers exactly one message.
    static void fillProduct(AddProductForm* item, const QString& description) {
        auto* model = child<QComboBox>(item, "comboBox01");
        // Selects by item data rather than visible text, so the choice is the same in either
        // display language.
        model->setCurrentIndex(model->findData(QStringLiteral("KX-12")));
        child<QLineEdit>(item, "lineEdit01")->setText(QStringLiteral("12345678901"));
        child<QComboBox>(item, "comboBox02")->setCurrentIndex(2);
        child<QPlainTextEdit>(item, "textEdit")->setPlainText(description);
        child<QLineEdit>(item, "lineEdit02")->setText(QStringLiteral("Korvex store"));
        child<QComboBox>(item, "comboBox03")->setCurrentIndex(1);
    }
    // Fills each contact field that the validation rows clear, and ticks the box that the policy
    // message refers to.
    static void fillContact(SelectProductForm* form, const QString& mobile) {
        child<QLineEdit>(form, "lineEdit01")->setText(QStringLiteral("Zhao"));
        child<QLineEdit>(form, "lineEdit02")->setText(mobile);
        child<QLineEdit>(form, "lineEdit03")->setText(QStringLiteral("zhao_wx"));
        child<QLineEdit>(form, "lineEdit05")->setText(QStringLiteral("Zhao 13911112222 Hangzhou"));
        child<QCheckBox>(form, "checkBox")->setChecked(true);
    }
    static QString info(ReportWidgetForm* page) { return UiHarness::labelText(page, QStringLiteral("inforLabel")); }

private slots:
    void initTestCase() {
        GuiLook::initResources();
        // servers.error explains why starting the peers failed.
        QVERIFY2(servers.start(), qPrintable(servers.error));
    }
    void init() {
        aftersales::Servers::resetStore();
        // Forces the online state for each test. The offline validation row switches it to 0.
        Platform::setOnlineOverride(1);
    }

    void submitOnceAndLookUp() {
        GuiTestEnvironment env;
        aftersales::Servers::resetStore();
        RepairWidgetForm page;
        page.resize(1016, 522);
        page.show();
        ReportWidgetForm* report = page.reportPage();
        // The apostrophe, angle brackets and ampersand let the test check that the text is stored
        // verbatim in the row and HTML-escaped in the mail.
        const QString description = QStringLiteral("O'Neil says <b>no</b> & more");
        fillProduct(report->productItems().first(), description);
        fillContact(report->contactForm(), QStringLiteral("13600000001"));
        // Baselines, because the peers keep their mail and request history across tests.
        const int mails = servers.mailCount();
        const int messages = servers.sms.requests.size();
        ModalWatcher watcher;
        // Created before the click so no emission is missed.
        QSignalSpy ended(report, &ReportWidgetForm::submissionEnded);

        // A double click: the second click finds the button disabled.
        auto* commit = child<QPushButton>(report, "commitBtn");
        // The first click disables the button at once.
        QTest::mouseClick(commit, Qt::LeftButton);
        QVERIFY(!commit->isEnabled());
        // This second click lands on a disabled button, and the direct call then bypasses the
        // button. Only one submission may still result, as the single stored row below proves.
        QTest::mouseClick(commit, Qt::LeftButton);
        report->onCommitBtnFun();
        QVERIFY(UiHarness::waitFor([&] { return ended.size() == 1; }, 30000));
        // The signal's first argument is true for a successful submission.
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(commit->isEnabled());

        const QString code = report->findCode();
        QVERIFY(!code.isEmpty());
        // In the stored row, column 8 holds the description and column 36 holds the code.
        const QList<QStringList> rows = aftersales::Servers::rowsOnWorker(QStringLiteral("13600000001"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(8), description);
        QCOMPARE(rows.first().at(36), code);
        // The message is sent after submissionEnded, so it is polled for up to 10 s.
        QVERIFY(UiHarness::waitFor([&] { return servers.sms.requests.size() == messages + 1; }, 10000));
        QCOMPARE(servers.mailCount(), mails + 1);
        // <, > and & are escaped, while the apostrophe stays as typed.
        QVERIFY(servers.mailHtml(mails + 1).contains(QStringLiteral("O'Neil says &lt;b&gt;no&lt;/b&gt; &amp; more")));
        const QJsonObject sms = QJsonDocument::fromJson(servers.sms.requests.last().body).object();
        // The message parameters must be exactly one value: the code.
        QCOMPARE(sms.value(QStringLiteral("params")).toArray(), QJsonArray{code});
        QCOMPARE(sms.value(QStringLiteral("tel")).toObject().value(QStringLiteral("mobile")).toString(),
                 QStringLiteral("13600000001"));
        QVERIFY(UiHarness::waitFor([&] { return watcher.prompts.size() == 1; }));
        QVERIFY(watcher.prompts.first().message.contains(code));
        auto* success = child<QLabel>(report, "sucessLabel");
        QVERIFY(success->isVisible());
        QCOMPARE(success->text(), QStringLiteral("提交成功!"));
        // The form is ready for the next request.
        QCOMPARE(child<QLineEdit>(report->contactForm(), "lineEdit02")->text(), QString());
        QCOMPARE(report->productItems().size(), 1);

        // The look-up tab finds it by code and by phone.
        QVERIFY(UiHarness::clickButton(&page, QStringLiteral("pushButton02")));
        // Clicking pushButton02 switches the page to index 1, the look-up page.
        QCOMPARE(page.currentPage(), 1);
        SelectWidgetForm* select = page.selectPage();
        // Looks up once by code and once by mobile. Each pass uses its own spy, so size 1 counts
        // only that pass's search.
        for (const QString& key : {code, QStringLiteral("13600000001")}) {
            QSignalSpy looked(select, &SelectWidgetForm::lookupEnded);
            child<QLineEdit>(select, "lineEdit")->setText(key);
            QVERIFY(UiHarness::clickButton(select, QStringLiteral("selectBtn")));
            QVERIFY(UiHarness::waitFor([&] { return looked.size() == 1; }, 10000));
            QTableWidget* table = select->table();
            // Both keys must find the single stored request, numbered 1, with these texts.
            QCOMPARE(table->rowCount(), 1);
            QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
            QCOMPARE(table->item(0, 1)->text(), QStringLiteral("KX-12"));
            QCOMPARE(table->item(0, 2)->text(), QStringLiteral("申报待确认"));
            QCOMPARE(table->item(0, 3)->text(), QStringLiteral("待售后确认处理"));
            QCOMPARE(table->item(0, 4)->text(), QStringLiteral("顺丰（到付）"));
        }
    }

    void eleventhProductIsRefused() {
        GuiTestEnvironment env;
        ReportWidgetForm page;
        ModalWatcher watcher;
        // The page starts with one product, so nine clicks bring it to ten.
        for (int i = 1; i < 10; ++i)
            QVERIFY(UiHarness::clickButton(page.contactForm(), QStringLiteral("addBtn")));
        QCOMPARE(page.productItems().size(), 10);
        QVERIFY(watcher.prompts.isEmpty());
        // The eleventh add is refused with one prompt, and the count stays at ten.
        QVERIFY(UiHarness::clickButton(page.contactForm(), QStringLiteral("addBtn")));
        QCOMPARE(page.productItems().size(), 10);
        QCOMPARE(watcher.prompts.size(), 1);
        QCOMPARE(watcher.prompts.first().title, QStringLiteral("提示"));
        QCOMPARE(watcher.prompts.first().message, QStringLiteral("仅支持添加10个产品，更多产品请再次申报或联系客服!"));
        QCOMPARE(watcher.prompts.first().button01, QStringLiteral("确定"));
        // Deleting keeps at least one product.
        for (int i = 0; i < 12; ++i)
            UiHarness::clickButton(page.contactForm(), QStringLiteral("deleteBtn"));
        QCOMPARE(page.productItems().size(), 1);
    }

    // Each row empties one field. A "c:" prefix means the name belongs to the contact form, not
    // the product item. "offline" empties nothing and turns the online state off.
    void validationMessageForEachEmptyField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("offline") << "offline" << "网络异常,请稍后再试!";
        QTest::newRow("model") << "comboBox01" << "请选择型号!";
        QTest::newRow("serial") << "lineEdit01" << "请填写二维码序列号!";
        QTest::newRow("fault") << "comboBox02" << "请选择故障类型!";
        QTest::newRow("shop") << "lineEdit02" << "请填写购买店铺名称!";
        QTest::newRow("purchase time") << "comboBox03" << "请填写购买时间!";
        QTest::newRow("user name") << "c:lineEdit01" << "请填写用户名!";
        QTest::newRow("mobile") << "c:lineEdit02" << "请填写正确的手机号!";
        QTest::newRow("wechat") << "c:lineEdit03" << "请填写微信!";
        QTest::newRow("consignee") << "c:lineEdit05" << "请填写收货人信息";
        QTest::newRow("policy") << "c:checkBox" << "请查看Korvex售后服务协议!";
    }
    void validationMessageForEachEmptyField() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        GuiTestEnvironment env;
        ReportWidgetForm page;
        AddProductForm* item = page.productItems().first();
        fillProduct(item, QStringLiteral("d"));
        fillContact(page.contactForm(), QStringLiteral("13600000002"));
        if (field == QLatin1String("offline"))
            Platform::setOnlineOverride(0);
        QWidget* root = field.startsWith(QLatin1String("c:")) ? static_cast<QWidget*>(page.contactForm()) : item;
        // For example, "c:lineEdit02" resolves to the contact form's lineEdit02.
        const QString name = field.startsWith(QLatin1String("c:")) ? field.mid(2) : field;
        // The name is tried as a combo box, a line edit and a check box, and only the matching
        // type is changed. An index of -1 leaves the combo box with no selection.
        if (auto* combo = root->findChild<QComboBox*>(name))
            combo->setCurrentIndex(-1);
        if (auto* edit = root->findChild<QLineEdit*>(name))
            edit->clear();
        if (auto* box = root->findChild<QCheckBox*>(name))
            box->setChecked(false);
        QVERIFY(UiHarness::clickButton(page.contactForm(), QStringLiteral("commitBtn")));
        QCOMPARE(info(&page), message);
        // Validation stops the page before any submission starts.
        QVERIFY(!page.submission()->isRunning());
        // Restored before the drain so the check below runs online. 13600000002 is used by this
        // test only, so no row may exist for it.
        Platform::setOnlineOverride(1);
        ServiceWorker::drain();
        QCOMPARE(aftersales::Servers::rowsOnWorker(QStringLiteral("13600000002")).size(), 0);
    }

    void databaseStoppedKeepsTheForm() {
        GuiTestEnvironment env;
        aftersales::Servers::resetStore();
        ReportWidgetForm page;
        fillProduct(page.productItems().first(), QStringLiteral("kept"));
        fillContact(page.contactForm(), QStringLiteral("13600000003"));
        const int messages = servers.sms.requests.size();
        const int mails = servers.mailCount();
        ModalWatcher watcher;
        QSignalSpy ended(&page, &ReportWidgetForm::submissionEnded);
        // The database is stopped before the click, so only the storing step fails.
        servers.stopDatabase();
        QVERIFY(UiHarness::clickButton(page.contactForm(), QStringLiteral("commitBtn")));
        QVERIFY(UiHarness::waitFor([&] { return ended.size() == 1; }, 30000));
        // Restored before any comparison, so a failing check cannot leave the database stopped for
        // later tests.
        servers.restoreDatabase();
        QCOMPARE(ended.first().first().toBool(), false);
        QCOMPARE(info(&page), QStringLiteral("提交失败，请稍后再试!"));
        QVERIFY(!child<QLabel>(&page, "sucessLabel")->isVisible());
        // Gives any late mail or message time to arrive before the counts are compared.
        QTest::qWait(300);
        QCOMPARE(servers.sms.requests.size(), messages);
        QCOMPARE(servers.mailCount(), mails);
        QVERIFY(watcher.prompts.isEmpty());
        // On failure the user's input stays in the form for another try.
        QCOMPARE(child<QLineEdit>(page.contactForm(), "lineEdit02")->text(), QStringLiteral("13600000003"));
        QCOMPARE(child<QPlainTextEdit>(page.productItems().first(), "textEdit")->toPlainText(), QStringLiteral("kept"));
        QVERIFY(child<QPushButton>(&page, "commitBtn")->isEnabled());
    }

    void helpDocumentsOpenFromTheSystemFolder() {
        GuiTestEnvironment env;
        DataManager* dm = DataManager::instance();
        QVERIFY(!dm->systemDirectory.isEmpty());
        // Paths below are built by plain concatenation, systemDirectory + name.
        QDir().mkpath(dm->systemDirectory);
        dm->lookSNFile = QStringLiteral("SerialNumberHelp.png");
        dm->serviceFile = QStringLiteral("ServicePolicy.pdf");
        ReportWidgetForm page;
        // Shown, because isVisible() is false for any widget of a hidden window.
        page.show();
        AddProductForm* item = page.productItems().first();
        auto* look = child<QPushButton>(item, "lookBtn");
        auto* model = child<QComboBox>(item, "comboBox01");
        // KR-6 has no serial help, so lookBtn is hidden. KX-RF1 shows it.
        model->setCurrentIndex(model->findData(QStringLiteral("KR-6")));
        QVERIFY(!look->isVisible()); // no serial help for this model
        model->setCurrentIndex(model->findData(QStringLiteral("KX-RF1")));
        QVERIFY(look->isVisible());

        // Not downloaded yet: a note instead of an empty viewer.
        look->click();
        // env.launcher records URLs it is asked to open. Nothing was recorded because the file is
        // missing.
        QVERIFY(env.launcher.urls.isEmpty());
        QCOMPARE(UiHarness::labelText(item, QStringLiteral("tipLabel")),
                 QStringLiteral("序列号说明图片未下载，请联网后重新启动软件"));
        // The contact form's pushButton opens the service policy document.
        QVERIFY(UiHarness::clickButton(page.contactForm(), QStringLiteral("pushButton")));
        QCOMPARE(info(&page), QStringLiteral("售后服务政策文件未下载，请联网后重新启动软件"));

        // Writing one byte makes both files exist, so the same clicks now open them.
        for (const QString& name : {dm->lookSNFile, dm->serviceFile}) {
            QFile f(dm->systemDirectory + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        look->click();
        QVERIFY(UiHarness::clickButton(page.contactForm(), QStringLiteral("pushButton")));
        // Both files are opened, in click order, as local file URLs.
        QCOMPARE(env.launcher.urls,
                 (QList<QUrl>{QUrl::fromLocalFile(dm->systemDirectory + dm->lookSNFile),
                              QUrl::fromLocalFile(dm->systemDirectory + dm->serviceFile)}));
    }

    void attachmentLimit_data() {
        QTest::addColumn<qint64>("second");
        QTest::addColumn<bool>("accepted");
        // 4096 + (MaxTotalBytes − 4096) = MaxTotalBytes exactly, which must be accepted. One byte
        // more must be refused, so the limit is inclusive.
        QTest::newRow("exactly 52428800 bytes") << qint64(AttachmentList::MaxTotalBytes - 4096) << true;
        QTest::newRow("one byte more") << qint64(AttachmentList::MaxTotalBytes - 4096 + 1) << false;
    }
    void attachmentLimit() {
        QFETCH(qint64, second);
        QFETCH(bool, accepted);
        GuiTestEnvironment env;
        AddProductForm item;
        ModalWatcher watcher;
        QTemporaryDir dir;
        QFile a(dir.filePath(QStringLiteral("a.bin"))), b(dir.filePath(QStringLiteral("b.bin")));
        // resize gives each file its exact size without writing any data.
        QVERIFY(a.open(QIODevice::WriteOnly) && a.resize(4096) && b.open(QIODevice::WriteOnly) && b.resize(second));
        // Closed so the sizes are on disk before addAttachment reads them.
        a.close();
        b.close();
        QVERIFY(item.addAttachment(a.fileName()));
        QCOMPARE(item.addAttachment(b.fileName()), accepted);
        QCOMPARE(item.attachments().size(), accepted ? 2 : 1);
        QCOMPARE(watcher.messages(),
                 accepted ? QStringList() : QStringList{QStringLiteral("附件最多上传大小为50M，请注意上传文件大小!")});
        // Each accepted file gets its own AccountItem row.
        QCOMPARE(item.findChildren<AccountItem*>().size(), accepted ? 2 : 1);
        // The delete button of a row drops the file again.
        QVERIFY(UiHarness::clickButton(item.findChildren<AccountItem*>().first(), QStringLiteral("deleteBtn")));
        QCOMPARE(item.attachments(), accepted ? QStringList{b.fileName()} : QStringList());
    }
};

QTEST_MAIN(TestRepairPage)
#include "tst_repairpage.moc"
