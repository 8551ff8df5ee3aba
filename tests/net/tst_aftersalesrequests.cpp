/*
 * Unit tests for the after-sales request data. They need no GUI and no network: each slot builds a
 * RepairRequest, a FeedbackRequest or a few files and checks one pure function of them. valid()
 * gives a request that passes validation, and the data-driven slots break it one field at a time
 * to fix the order in which validate() reports problems. The other slots check the layout of a
 * stored table row, the HTML escaping of the mail body, the encoding of the feedback query, the
 * attachment size limit, folder names and the daily sequence numbers. makeFile writes files of
 * exact sizes into the temporary directory `dir`, which all slots share.
 */
#include "net/AttachmentList.h"
#include "net/DayNumber.h"
#include "net/FeedbackRequest.h"
#include "net/RepairMail.h"
#include "net/RepairRequest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

// The request data of the after-sales pages: validation order, table rows,
// mail body, feedback query, attachment limit and folder names.
class TestAfterSalesRequests : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Every choice field takes an entry from the lists RepairRequest itself offers. With one
    // product and every contact field filled, validate() returns an empty string, which the
    // "valid" row depends on.
    static RepairRequest valid() {
        RepairRequest r;
        RepairProduct p;
        p.model = QStringLiteral("KX-8");
        p.serial = QStringLiteral("AB123456");
        // rowColumnsFollowTheTableLayout expects the text of this entry in column 6, so that test
        // follows the order of faultTypes().
        p.faultType = RepairRequest::faultTypes().at(1);
        p.description = QStringLiteral("no sound");
        p.shop = QStringLiteral("shop");
        p.purchaseTime = RepairRequest::purchaseTimes().at(0);
        p.returnParts = RepairRequest::returnPartChoices().at(0);
        r.products << p;
        r.contact.userName = QStringLiteral("Li");
        r.contact.mobile = QStringLiteral("13800000001");
        r.contact.wechat = QStringLiteral("li_wx");
        r.contact.express = RepairRequest::expressChoices().at(0);
        r.contact.consignee = QStringLiteral("Li 13800000001 Shenzhen");
        r.contact.policyAccepted = true;
        return r;
    }
    // resize() sets the length without writing any content, so a file of about 50 MiB costs no
    // write time. An empty return marks a failed open or resize, and attachmentLimit checks for it
    // before using the path.
    QString makeFile(const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            return QString();
        return path;
    }

private slots:
    void validationMessagesInOrder_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Each row breaks one more field than the row below it would report,
        // so the first failing check of the order is the one shown.
        QTest::newRow("valid") << "" << "";
        // Later fields are cleared as well, so this row shows that the model check wins over every
        // other check.
        QTest::newRow("model") << "model,serial,fault,shop,time,user" << "请选择型号!";
        QTest::newRow("serial empty") << "serial,fault,shop,time,user" << "请填写二维码序列号!";
        QTest::newRow("serial 9 characters") << "serial9,fault,shop,time,user" << "请填写8或者11位二维码序列号!";
        QTest::newRow("fault") << "fault,shop,time,user" << "请选择故障类型!";
        QTest::newRow("shop") << "shop,time,user" << "请填写购买店铺名称!";
        QTest::newRow("time") << "time,user" << "请填写购买时间!";
        QTest::newRow("user") << "user,mobile" << "请填写用户名!";
        // The number is set to ten digits rather than cleared, so this row covers a number that is
        // present but of the wrong length.
        QTest::newRow("mobile 10 digits") << "mobile,wechat" << "请填写正确的手机号!";
        QTest::newRow("wechat") << "wechat,consignee" << "请填写微信!";
        QTest::newRow("consignee") << "consignee,policy" << "请填写收货人信息";
        QTest::newRow("policy") << "policy" << "请查看Korvex售后服务协议!";
        // The first product stays valid and only the appended copy lacks a fault type, so
        // validation must look at every product and not just the first.
        QTest::newRow("second product") << "second" << "请选择故障类型!";
        // An empty serial passes for this other model, while the "serial empty" row shows it is
        // refused for the model set in valid().
        QTest::newRow("model without label, no serial") << "otherModel" << "";
        // Eleven characters are accepted just like the eight in valid(), while the nine of
        // "serial9" are refused.
        QTest::newRow("serial 11 characters") << "serial11" << "";
    }
    void validationMessagesInOrder() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        RepairRequest r = valid();
        RepairProduct& p = r.products[0];
        // SkipEmptyParts makes the empty "valid" row change nothing. Tokens are applied in the
        // order written, and each one touches a single field.
        for (const QString& c : change.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (c == QLatin1String("model")) p.model.clear();
            if (c == QLatin1String("serial")) p.serial.clear();
            if (c == QLatin1String("serial9")) p.serial = QStringLiteral("123456789");
            if (c == QLatin1String("serial11")) p.serial = QStringLiteral("12345678901");
            if (c == QLatin1String("fault")) p.faultType.clear();
            if (c == QLatin1String("shop")) p.shop.clear();
            if (c == QLatin1String("time")) p.purchaseTime.clear();
            if (c == QLatin1String("user")) r.contact.userName.clear();
            if (c == QLatin1String("mobile")) r.contact.mobile = QStringLiteral("1380000000");
            if (c == QLatin1String("wechat")) r.contact.wechat.clear();
            if (c == QLatin1String("consignee")) r.contact.consignee.clear();
            if (c == QLatin1String("policy")) r.contact.policyAccepted = false;
            if (c == QLatin1String("otherModel")) {
                p.model = QStringLiteral("KR-6");
                p.serial.clear();
            }
            if (c == QLatin1String("second")) {
                // The copy is made from p as it stands when this token runs. In the "second" row p
                // is still complete, so only q breaks the request.
                RepairProduct q = p;
                q.faultType.clear();
                r.products << q;
            }
        }
        QCOMPARE(r.validate(), message);
    }

    // rowColumns takes a product index, a time text, an address text and a query code, and returns
    // one row of 36 text columns.
    void rowColumnsFollowTheTableLayout() {
        RepairRequest r = valid();
        r.products[0].attachments = QStringList{QStringLiteral("/a/b/photo.png"), QStringLiteral("C:\\x\\clip.mp4")};
        const QStringList c = r.rowColumns(0, QStringLiteral("2026.12.13 04:00:00"), QStringLiteral("   u1   u2"),
                                           QStringLiteral("20261213000007"));
        QCOMPARE(c.size(), 36);
        QCOMPARE(c.at(0), QStringLiteral("2026.12.13 04:00:00"));
        QCOMPARE(c.at(1), QString());
        QCOMPARE(c.at(2), QStringLiteral("Li"));
        QCOMPARE(c.at(3), QStringLiteral("13800000001"));
        QCOMPARE(c.at(4), QStringLiteral("KX-8"));
        QCOMPARE(c.at(5), QStringLiteral("AB123456"));
        QCOMPARE(c.at(6), QStringLiteral("声音异常"));
        // Attachment paths are reduced to their file names, using either '/' or '\' as the
        // separator, and each name is followed by ';'.
        QCOMPARE(c.at(8), QStringLiteral("photo.png;clip.mp4;"));
        // The address text is stored unchanged, including its leading spaces.
        QCOMPARE(c.at(9), QStringLiteral("   u1   u2"));
        QCOMPARE(c.at(10), QStringLiteral("shop"));
        QCOMPARE(c.at(11), QStringLiteral("一年以内"));
        QCOMPARE(c.at(12), QStringLiteral("否"));
        // The loop counts columns from 1 for the failure message, so it checks indices 13 to 26.
        // Indices 7, 29, 31 and 34 are not checked at all.
        for (int i = 14; i <= 27; ++i)
            QVERIFY2(c.at(i - 1).isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(c.at(27), QStringLiteral("申报待确认"));
        QCOMPARE(c.at(28), QStringLiteral("待售后确认处理"));
        QCOMPARE(c.at(30), QStringLiteral("li_wx"));
        QCOMPARE(c.at(32), QStringLiteral("顺丰（到付）"));
        QCOMPARE(c.at(33), QStringLiteral("Li 13800000001 Shenzhen"));
        QCOMPARE(c.at(35), QStringLiteral("20261213000007"));
        for (const QString& v : c)
            QVERIFY(!v.isNull()); // a null text would be stored as SQL NULL
    }

    // The description, the consignee and the attachment line are typed by the user. The body
    // escapes '&', '<' and '>' in them and turns a newline into <br>, while plain values such as
    // the mobile number appear unchanged.
    void mailBodyEscapesTypedValues() {
        RepairRequest r = valid();
        r.products[0].description = QStringLiteral("it's <b>dead</b> & cold\nsecond line");
        r.contact.consignee = QStringLiteral("<script>x</script>");
        // The single attachment line contains '&' both in the name and in the address, and both
        // must come out as &amp;.
        const QString body = RepairMail::body(r, {{QStringLiteral("a&b.png http://h/a&b.png")}});
        QVERIFY2(body.contains(QStringLiteral("产品故障现象描述: it's &lt;b&gt;dead&lt;/b&gt; &amp; cold<br>second line")),
                 qPrintable(body));
        QVERIFY(!body.contains(QLatin1String("<b>")));
        QVERIFY(!body.contains(QLatin1String("<script>")));
        QVERIFY(body.contains(QStringLiteral("产品附件: a&amp;b.png http://h/a&amp;b.png")));
        QVERIFY(body.contains(QStringLiteral("手机: 13800000001")));
    }

    // The query is rebuilt from its text and parsed back with QUrlQuery. Each value then has to
    // decode to exactly what was set, so '&', '#', '=', '+', a space and an existing "%41" must
    // all be encoded instead of splitting, cutting off or decoding the value.
    void feedbackQueryKeepsEveryValueWhole() {
        FeedbackRequest f;
        f.userId = QStringLiteral("1001");
        f.userName = QStringLiteral("a b+c");
        f.model = QStringLiteral("KX-8");
        f.category = QStringLiteral("软件问题");
        f.description = QStringLiteral("a&b#c=d %41");
        f.contactMethod = QStringLiteral("邮箱");
        f.contactValue = QStringLiteral("x@y.z&admin=1");
        // The address argument keeps its leading spaces in the newfile value.
        const QString q = f.query(QStringLiteral("   http://h/u/1.png"));
        QVERIFY(q.startsWith(QLatin1String("index.php?g=App&m=yaokong&a=add_cpqf&userid=1001&username=")));
        const QUrlQuery parsed(QUrl(QStringLiteral("http://h/") + q));
        QCOMPARE(parsed.queryItemValue(QStringLiteral("desc"), QUrl::FullyDecoded), f.description);
        QCOMPARE(parsed.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), f.userName);
        QCOMPARE(parsed.queryItemValue(QStringLiteral("res_lxfs"), QUrl::FullyDecoded), f.contactValue);
        QCOMPARE(parsed.queryItemValue(QStringLiteral("newfile"), QUrl::FullyDecoded),
                 QStringLiteral("   http://h/u/1.png"));
        // "&admin=1" inside the contact value must stay part of that value and never become a key
        // of its own.
        QVERIFY(!parsed.hasQueryItem(QStringLiteral("admin")));
        QStringList keys;
        for (const auto& item : parsed.queryItems())
            keys << item.first;
        // There are exactly 15 keys in a fixed order, including the version keys, which are sent
        // even though this test never sets them.
        QCOMPARE(keys, (QStringList{"g", "m", "a", "userid", "username", "xinghao", "type", "hardware_version",
                                    "gujian_version", "other_version", "desc", "newfile", "qus_type", "res_type",
                                    "res_lxfs"}));
    }

    // The checks run model, then category, then description, and the first empty field decides the
    // message.
    void feedbackValidation_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << "" << "" << "" << "请选择型号!";
        QTest::newRow("category") << "KX-8" << "" << "" << "请选择反馈问题类别!";
        QTest::newRow("description") << "KX-8" << "其它" << "" << "请填写问题描述!";
        QTest::newRow("complete") << "KX-8" << "其它" << "d" << "";
    }
    void feedbackValidation() {
        QFETCH(QString, model);
        QFETCH(QString, category);
        QFETCH(QString, description);
        QFETCH(QString, message);
        FeedbackRequest f;
        f.model = model;
        f.category = category;
        f.description = description;
        QCOMPARE(f.validate(), message);
    }

    // The limit is 52428800 bytes (50 × 1024 × 1024) for all files together. The first file has
    // 1000 bytes, so the first row totals exactly the limit and still fits, which makes the bound
    // inclusive.
    void attachmentLimit_data() {
        QTest::addColumn<qint64>("second");
        QTest::addColumn<bool>("fits");
        QTest::newRow("exactly 50 MiB") << qint64(52428800 - 1000) << true;
        QTest::newRow("one byte more") << qint64(52428800 - 1000 + 1) << false;
        QTest::newRow("small") << qint64(10) << true;
    }
    void attachmentLimit() {
        QFETCH(qint64, second);
        QFETCH(bool, fits);
        const QString a = makeFile(QStringLiteral("first.bin"), 1000);
        const QString b = makeFile(QStringLiteral("second.bin"), second);
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // totalSize adds the sizes of all listed files.
        QCOMPARE(AttachmentList::totalSize({a, b}), 1000 + second);
        QCOMPARE(AttachmentList::fits({a, b}), fits);
        // A file that cannot be read counts nothing.
        QCOMPARE(AttachmentList::totalSize({a, dir.filePath(QStringLiteral("missing"))}), qint64(1000));
    }

    // The rows show that dots, slashes, '&', '=', '?', '#' and non-ASCII letters are dropped,
    // while ASCII letters, digits, '_' and '-' remain, so the name cannot leave its parent folder.
    void folderNamesStayInTheirParent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folder");
        QTest::newRow("id and number") << "1001000001" << "1001000001";
        QTest::newRow("climbing") << "../../etc000001" << "etc000001";
        QTest::newRow("query characters") << "1&uploadpath=x?y#z/000002" << "1uploadpathxyz000002";
        QTest::newRow("non-ASCII") << "王1_a-b" << "1_a-b";
    }
    void folderNamesStayInTheirParent() {
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QCOMPARE(AttachmentList::folderName(text), folder);
    }

    // DayNumber::next returns a six-digit, zero-padded counter. An empty last value gives 000001,
    // and 000099 carries to 000100. After 999999, or for a value that is not a number, it returns
    // an empty string instead of starting over.
    void nextDayNumber_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next");
        QTest::newRow("first of the day") << "" << "000001";
        QTest::newRow("second") << "000001" << "000002";
        QTest::newRow("carry") << "000099" << "000100";
        QTest::newRow("last possible") << "999998" << "999999";
        QTest::newRow("exhausted") << "999999" << "";
        QTest::newRow("damaged") << "abc" << "";
    }
    void nextDayNumber() {
        QFETCH(QString, last);
        QFETCH(QString, next);
        QCOMPARE(DayNumber::next(last), next);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAfterSalesRequests)
#include "tst_aftersalesrequests.moc"
