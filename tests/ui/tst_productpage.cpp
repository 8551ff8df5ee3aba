/*
 * Drives the feedback page against after-sales reference servers that are started once per test
 * case, with the store reset and the online state forced on before every test. fill puts a valid
 * value in every field, and each test then blanks, breaks or submits the form and compares the
 * page's labels and fields with the records the server holds. A submission runs in the background
 * and ends with submissionEnded carrying a success flag, which the tests wait on before reading
 * the server state. Attachments go through addAttachment, which enforces the total size limit and
 * mirrors the list in a combo box.
 */
#include "net/AttachmentList.h"
#include "service/ProductWidgetForm.h"
#include "tests/net/AfterSalesFixture.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// The feedback page against the reference server (table service, uploads,
// web service).
class TestProductPage : public QObject {
    Q_OBJECT
    aftersales::Servers servers;

    template <typename T>
    static T* child(QWidget* root, const char* name) {
        return root->findChild<T*>(QLatin1String(name));
    }
    // Index 1 of comboBox01 gives the model text KX-12, and index 1 of comboBox03 gives the reply
    // channel that the server stores as 邮箱; both are checked in the tests below.
    static void fill(ProductWidgetForm& page, const QString& description) {
        child<QComboBox>(&page, "comboBox01")->setCurrentIndex(1);
        child<QLineEdit>(&page, "lineEdit01")->setText(QStringLiteral("HW 2"));
        child<QComboBox>(&page, "comboBox02")->setCurrentIndex(0);
        child<QTextEdit>(&page, "textEdit")->setPlainText(description);
        child<QComboBox>(&page, "comboBox03")->setCurrentIndex(1);
        child<QLineEdit>(&page, "lineEdit04")->setText(QStringLiteral("pilot@korvex.example"));
    }
    // Reads the reference server's whole stored feedback list; tests compare its size before and
    // after a submission.
    QJsonArray feedback() { return servers.refState().value(QStringLiteral("feedback")).toArray(); }

private slots:
    void initTestCase() {
        GuiLook::initResources();
        QVERIFY2(servers.start(), qPrintable(servers.error));
    }
    // Runs before each test, so the offline override from a validation row cannot carry over into
    // the next test.
    void init() {
        aftersales::Servers::resetStore();
        Platform::setOnlineOverride(1);
    }

    void submitWithAttachment() {
        GuiTestEnvironment env;
        aftersales::Servers::resetStore();
        ProductWidgetForm page;
        page.show();
        // The &, # and = characters check that the description reaches the server unescaped and
        // whole.
        fill(page, QStringLiteral("a&b#c=d"));
        QVERIFY(page.addAttachment(servers.makeFile(QStringLiteral("screen.png"), "PNG screen")));
        const int before = feedback().size();
        QSignalSpy ended(&page, &ProductWidgetForm::submissionEnded);
        auto* save = child<QPushButton>(&page, "saveBtn");
        QTest::mouseClick(save, Qt::LeftButton);
        // The second click lands while the first post is running, and the wait at 528 shows that
        // no second submissionEnded follows.
        QTest::mouseClick(save, Qt::LeftButton); // double click: one post
        QVERIFY(UiHarness::waitFor([&] { return ended.size() == 1; }, 30000));
        QCOMPARE(ended.first().first().toBool(), true);
        QTest::qWait(200);
        QCOMPARE(ended.size(), 1);

        const QJsonArray all = feedback();
        QCOMPARE(all.size(), before + 1);
        const QJsonObject f = all.last().toObject();
        QCOMPARE(f.value(QStringLiteral("desc")).toString(), QStringLiteral("a&b#c=d"));
        QCOMPARE(f.value(QStringLiteral("xinghao")).toString(), QStringLiteral("KX-12"));
        QCOMPARE(f.value(QStringLiteral("res_type")).toString(), QStringLiteral("邮箱"));
        // The stored record must carry the uploaded attachment's server path, not the local file
        // name.
        QVERIFY2(f.value(QStringLiteral("newfile")).toString().contains(QLatin1String("6Feedback/attachment/1001")),
                 qPrintable(f.value(QStringLiteral("newfile")).toString()));
        QVERIFY(child<QLabel>(&page, "sucessLabel")->isVisible());
        // The form is reset.
        QCOMPARE(child<QComboBox>(&page, "comboBox01")->currentIndex(), -1);
        QCOMPARE(child<QTextEdit>(&page, "textEdit")->toPlainText(), QString());
        QVERIFY(page.attachments().isEmpty());
        QCOMPARE(child<QPushButton>(&page, "showFiles")->text(), QString());
    }

    void rejectedPostKeepsTheForm() {
        GuiTestEnvironment env;
        aftersales::Servers::resetStore();
        // The service refuses a post from a user id it does not know.
        DataManager::instance()->userId = QStringLiteral("424242"); // unknown to the service
        ProductWidgetForm page;
        // The page is never shown; clickButton still triggers the save.
        fill(page, QStringLiteral("stays"));
        const int before = feedback().size();
        QSignalSpy ended(&page, &ProductWidgetForm::submissionEnded);
        QVERIFY(UiHarness::clickButton(&page, QStringLiteral("saveBtn")));
        QVERIFY(UiHarness::waitFor([&] { return ended.size() == 1; }, 30000));
        // A refusal keeps every field as filled in and leaves the server's feedback list
        // unchanged.
        QCOMPARE(ended.first().first().toBool(), false);
        QCOMPARE(UiHarness::labelText(&page, QStringLiteral("inforLabel")), QStringLiteral("提交失败，请稍后再试!"));
        QVERIFY(!child<QLabel>(&page, "sucessLabel")->isVisible());
        QCOMPARE(child<QTextEdit>(&page, "textEdit")->toPlainText(), QStringLiteral("stays"));
        QCOMPARE(child<QComboBox>(&page, "comboBox01")->currentText(), QStringLiteral("KX-12"));
        QCOMPARE(feedback().size(), before);
    }

    // field names the widget to blank; the offline row blanks nothing and turns the online state
    // off instead.
    void validationMessages_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("offline") << "offline" << "网络异常,请稍后再试!";
        QTest::newRow("model") << "comboBox01" << "请选择型号!";
        QTest::newRow("category") << "comboBox02" << "请选择反馈问题类别!";
        QTest::newRow("description") << "textEdit" << "请填写问题描述!";
    }
    void validationMessages() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        GuiTestEnvironment env;
        aftersales::Servers::resetStore();
        ProductWidgetForm page;
        fill(page, QStringLiteral("d"));
        if (field == QLatin1String("offline"))
            Platform::setOnlineOverride(0);
        // Each field name matches either a combo box or a text edit, so at most one of these two
        // branches runs, and neither runs for the offline row.
        if (auto* combo = page.findChild<QComboBox*>(field))
            combo->setCurrentIndex(-1);
        if (auto* edit = page.findChild<QTextEdit*>(field))
            edit->clear();
        QVERIFY(UiHarness::clickButton(&page, QStringLiteral("saveBtn")));
        QCOMPARE(UiHarness::labelText(&page, QStringLiteral("inforLabel")), message);
        // A failed check stops before any submission starts.
        QVERIFY(!page.submission()->isRunning());
        // The message goes with its timer.
        page.handleTimeout();
        QCOMPARE(UiHarness::labelText(&page, QStringLiteral("inforLabel")), QString());
    }

    void attachmentLimit_data() {
        QTest::addColumn<qint64>("second");
        QTest::addColumn<bool>("accepted");
        // The first file has 100 bytes, so this row totals exactly MaxTotalBytes and is accepted,
        // while the next row is one byte over and refused.
        QTest::newRow("exactly 52428800 bytes") << qint64(AttachmentList::MaxTotalBytes - 100) << true;
        QTest::newRow("one byte more") << qint64(AttachmentList::MaxTotalBytes - 100 + 1) << false;
    }
    void attachmentLimit() {
        QFETCH(qint64, second);
        QFETCH(bool, accepted);
        GuiTestEnvironment env;
        ProductWidgetForm page;
        ModalWatcher watcher;
        QTemporaryDir dir;
        QFile a(dir.filePath(QStringLiteral("a.bin"))), b(dir.filePath(QStringLiteral("b.bin")));
        // resize sets each file's size without writing any content.
        QVERIFY(a.open(QIODevice::WriteOnly) && a.resize(100) && b.open(QIODevice::WriteOnly) && b.resize(second));
        a.close();
        b.close();
        QVERIFY(page.addAttachment(a.fileName()));
        // A refused file raises the size-limit message and leaves the list holding only the first
        // file.
        QCOMPARE(page.addAttachment(b.fileName()), accepted);
        QCOMPARE(page.attachments().size(), accepted ? 2 : 1);
        QCOMPARE(watcher.messages(),
                 accepted ? QStringList() : QStringList{QStringLiteral("附件最多上传大小为50M，请注意上传文件大小!")});
        // A row's click picks its file in the list.
        page.showAccount(a.fileName());
        QCOMPARE(child<QComboBox>(&page, "fileCombox")->currentIndex(), 0);
        // Removing the first file leaves the second one, if it was accepted, both in the list and
        // in the combo box.
        page.removeAccount(a.fileName());
        QCOMPARE(page.attachments(), accepted ? QStringList{b.fileName()} : QStringList());
        QCOMPARE(child<QComboBox>(&page, "fileCombox")->count(), accepted ? 1 : 0);
    }
};

QTEST_MAIN(TestProductPage)
#include "tst_productpage.moc"
