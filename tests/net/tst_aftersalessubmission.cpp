/*
 * Integration tests that submit repair requests and feedback against the live servers of the
 * aftersales::Servers fixture: a database, a reference HTTP server that takes uploads and
 * feedback, and a mail peer. initTestCase starts the servers once, and init empties the store
 * before each slot, so each slot sees only its own rows. Each slot builds a request, calls
 * RepairSubmission::perform or FeedbackSubmission::perform, then checks the stored rows, the
 * uploads the reference server recorded and the number of mails received. Faults come from
 * DeployConfig keys or from stopping the database. They are undone right after perform and before
 * any check, because a failing QVERIFY returns early and would leave the fault in place for later
 * slots.
 */
#include "net/DayNumber.h"
#include "net/FeedbackSubmission.h"
#include "net/RepairLookup.h"
#include "net/RepairSubmission.h"
#include "tests/net/AfterSalesFixture.h"

#include <QtTest>

// Repair requests and feedback against real servers: the MariaDB fixture,
// the reference server, an aiosmtpd peer with STARTTLS.
class TestAfterSalesSubmission : public QObject {
    Q_OBJECT
    aftersales::Servers servers;

    // Each product gets its own serial and description. The caller passes a different mobile
    // number in each test, so rows(mobile) finds only that test's rows.
    RepairRequest request(const QString& mobile, int products = 1) {
        RepairRequest r;
        for (int i = 0; i < products; ++i) {
            RepairProduct p;
            p.model = QStringLiteral("KX-8");
            p.serial = QStringLiteral("SN%1ABCDE").arg(i);
            p.faultType = QStringLiteral("声音异常");
            p.description = QStringLiteral("product %1").arg(i + 1);
            p.shop = QStringLiteral("Korvex shop");
            p.purchaseTime = QStringLiteral("一年以内");
            p.returnParts = QStringLiteral("否");
            r.products << p;
        }
        r.contact.userName = QStringLiteral("Wang");
        r.contact.mobile = mobile;
        r.contact.wechat = QStringLiteral("wang_wx");
        r.contact.qq = QStringLiteral("12345");
        r.contact.express = QStringLiteral("顺丰（到付）");
        r.contact.consignee = QStringLiteral("Wang 13900000000 Shenzhen");
        r.contact.policyAccepted = true;
        return r;
    }
    // The bool from startsWith adds 0 or 1, so n counts the uploads recorded by the reference
    // server whose uploadpath begins with prefix.
    int uploadsUnder(const QString& prefix) {
        int n = 0;
        for (const QJsonValue& u : servers.refState().value(QStringLiteral("uploads")).toArray())
            n += u.toObject().value(QStringLiteral("uploadpath")).toString().startsWith(prefix);
        return n;
    }

private slots:
    void initTestCase() {
        // Log capture is installed before anything runs, so failedMailKeepsTheStoredRequest can
        // search every message logged during a submission.
        mailtest::LogCapture::instance().install();
        QVERIFY2(servers.start(), qPrintable(servers.error));
    }
    // Clears the stored requests before each slot, so row counts and day numbers start fresh.
    void init() { aftersales::Servers::resetStore(); }

    void storedRequestIsExactMailedEscapedAndFoundAgain() {
        const QString description = QStringLiteral("it's <b>broken</b> & silent");
        RepairRequest r = request(QStringLiteral("13700000001"));
        r.products[0].description = description;
        r.products[0].attachments << servers.makeFile(QStringLiteral("receipt.png"), "PNG receipt");
        const int mailsBefore = servers.mailCount();
        // A fixed time makes the results predictable: the stored time text, and a query code of 14
        // characters that begins with the eight yyyyMMdd digits of this day followed by a
        // six-digit day number.
        const QDateTime now(QDate(2030, 3, 1), QTime(9, 30, 0));

        const RepairSubmission::Outcome out = RepairSubmission::perform(r, RepairMail::account(), now);
        QVERIFY2(out.stored, qPrintable(out.message));
        QCOMPARE(out.message, QStringLiteral("提交成功!"));
        QVERIFY2(out.queryCode.startsWith(QLatin1String("20300301")) && out.queryCode.size() == 14,
                 qPrintable(out.queryCode));
        QCOMPARE(out.rows, 1);

        // Stored rows have one more leading column than rowColumns returns: the time is at 1
        // instead of 0, the attachment names at 9 instead of 8, and the query code at 36 instead
        // of 35.
        const QList<QStringList> byCode = aftersales::Servers::rows(out.queryCode);
        QCOMPARE(byCode.size(), 1);
        const QStringList& row = byCode.first();
        QCOMPARE(row.at(1), QStringLiteral("2030.03.01 09:30:00"));
        QCOMPARE(row.at(8), description); // stored exactly, not escaped
        QCOMPARE(row.at(9), QStringLiteral("receipt.png;"));
        // The address text is three spaces, then the server base URL, then a path under the upload
        // folder named after the TH code of this day.
        QVERIFY2(row.at(10).startsWith(QLatin1String("   ") + servers.ref.baseUrl()), qPrintable(row.at(10)));
        QVERIFY2(row.at(10).contains(QLatin1String("6Feedback/attachment/TH20300301")), qPrintable(row.at(10)));
        QCOMPARE(row.at(28), QStringLiteral("申报待确认"));
        QCOMPARE(row.at(36), out.queryCode);
        // One attachment gives exactly one upload under that folder.
        QCOMPARE(uploadsUnder(QStringLiteral("6Feedback/attachment/TH20300301")), 1);

        // The mail went over TLS, escaped.
        QTRY_COMPARE(servers.mailCount(), mailsBefore + 1);
        // mailSent is checked only after the mail has arrived. It has two recipients and came over
        // TLS.
        QVERIFY(out.mailSent);
        const QJsonObject meta = servers.mailMeta(mailsBefore + 1);
        QVERIFY(meta.value(QStringLiteral("tls")).toBool());
        QCOMPARE(meta.value(QStringLiteral("rcpt_tos")).toArray().size(), 2);
        const QString html = servers.mailHtml(mailsBefore + 1);
        QVERIFY2(html.contains(QStringLiteral("产品故障现象描述: it's &lt;b&gt;broken&lt;/b&gt; &amp; silent")),
                 qPrintable(html));
        QVERIFY(!html.contains(QLatin1String("<b>broken")));
        QVERIFY(html.contains(QStringLiteral("产品附件: receipt.png ") + servers.ref.baseUrl()));

        // The look-up by code and by phone finds exactly this request.
        QList<QStringList> found;
        // Each row found holds five columns: the model, two status texts, the express choice and
        // an empty last column. Looking up by code and by phone must give the same rows.
        QVERIFY(RepairLookup::find(out.queryCode, &found));
        QCOMPARE(found, (QList<QStringList>{{QStringLiteral("KX-8"), QStringLiteral("申报待确认"),
                                             QStringLiteral("待售后确认处理"), QStringLiteral("顺丰（到付）"),
                                             QString()}}));
        QList<QStringList> byPhone;
        QVERIFY(RepairLookup::find(QStringLiteral("13700000001"), &byPhone));
        QCOMPARE(byPhone, found);
    }

    // One perform with three products stores three rows that share one query code and repeat the
    // same contact columns, while the descriptions differ.
    void threeProductsShareCodeAndContact() {
        const RepairSubmission::Outcome out =
            RepairSubmission::perform(request(QStringLiteral("13700000003"), 3), RepairMail::account());
        QVERIFY2(out.stored, qPrintable(out.message));
        const QList<QStringList> rows = aftersales::Servers::rows(out.queryCode);
        QCOMPARE(rows.size(), 3);
        QSet<QString> descriptions;
        for (const QStringList& row : rows) {
            QCOMPARE(row.at(4), QStringLiteral("13700000003"));
            QCOMPARE(row.at(10), QString()); // no attachments: no addresses
            QCOMPARE(row.at(31), QStringLiteral("wang_wx"));
            descriptions << row.at(8);
        }
        QCOMPARE(descriptions.size(), 3);
    }

    // Two customers submit one after the other. Looking up either the first customer's code or the
    // first customer's phone returns only that customer's single row.
    void anotherCustomersRowsNeverAppear() {
        const RepairSubmission::Outcome a =
            RepairSubmission::perform(request(QStringLiteral("13700000004")), RepairMail::account());
        const RepairSubmission::Outcome b =
            RepairSubmission::perform(request(QStringLiteral("13700000005")), RepairMail::account());
        QVERIFY(a.stored && b.stored);
        QVERIFY(a.queryCode != b.queryCode);
        for (const QString& key : {a.queryCode, QStringLiteral("13700000004")}) {
            const QList<QStringList> rows = aftersales::Servers::rows(key);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().at(4), QStringLiteral("13700000004"));
        }
    }

    void usedQueryCodeIsNeverHandedOut() {
        // Another client already stored a request under the code the next draw gives.
        const QDate day(2030, 4, 2);
        QStringList values;
        // Reads the last day number recorded for that day in the CodeProduct table.
        // values.value(1) is that number, or empty on a fresh day.
        QVERIFY(MySQLManager::instance()->requestTable(
            values, MySQLManager::queryTableQuery(QStringLiteral("CodeProduct"), day.toString(QStringLiteral("yyyy.MM.dd")))));
        // Builds the exact code the next submission would draw, and stores another customer's row
        // under it directly, without going through perform.
        const QString taken = RepairSubmission::queryCode(day, DayNumber::next(values.value(1)));
        RepairRequest other = request(QStringLiteral("13700000006"));
        QVERIFY(MySQLManager::instance()->insertRepairRequest(other.rowColumns(0, QStringLiteral("t"), QString(), taken)));

        // perform must notice that the drawn code is already in use and store the request under a
        // different code.
        const RepairSubmission::Outcome out =
            RepairSubmission::perform(request(QStringLiteral("13700000007")), RepairMail::account(), QDateTime(day, QTime(10, 0)));
        QVERIFY2(out.stored, qPrintable(out.message));
        QVERIFY(out.queryCode != taken);
        const QList<QStringList> rows = aftersales::Servers::rows(out.queryCode);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(4), QStringLiteral("13700000007"));
    }

    void failuresStoreAndSendNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("database stopped") << "database";
        QTest::newRow("upload refused") << "upload";
        QTest::newRow("table service broken") << "table";
        QTest::newRow("insert refused") << "insert";
    }
    void failuresStoreAndSendNothing() {
        QFETCH(QString, fault);
        // The fault names have 8, 6, 5 and 6 letters. Adding 1 for "insert" makes the last digits
        // 8, 6, 5 and 7, so each row uses its own mobile number and rows(mobile) cannot see
        // another row's data.
        const QString mobile = QStringLiteral("1370000010%1").arg(fault.size() % 10 + (fault == QLatin1String("insert")));
        RepairRequest r = request(mobile);
        r.products[0].attachments << servers.makeFile(QStringLiteral("a.txt"), "a")
                                  << servers.makeFile(QStringLiteral("b.txt"), "b");
        const int mailsBefore = servers.mailCount();
        // Each row breaks one stage of the submission: the database, the upload token, the table
        // service reached through files/primary, or the insert itself.
        if (fault == QLatin1String("database"))
            servers.stopDatabase();
        else if (fault == QLatin1String("upload"))
            DeployConfig::instance().set(QStringLiteral("upload/token"), QStringLiteral("wrong"));
        else if (fault == QLatin1String("insert"))
            r.products[0].description = QString(70000, QLatin1Char('x')); // longer than the column takes
        else
            DeployConfig::instance().set(QStringLiteral("files/primary"), servers.ref.baseUrl() + QStringLiteral("_badjson/"));

        const RepairSubmission::Outcome out = RepairSubmission::perform(r, RepairMail::account());

        // Every fault is undone before the first check, because a failing check returns at once
        // and the next slot would inherit the fault.
        servers.restoreDatabase();
        DeployConfig::instance().set(QStringLiteral("upload/token"), QStringLiteral("vsorxr"));
        DeployConfig::instance().set(QStringLiteral("files/primary"), servers.ref.baseUrl());
        QVERIFY(!out.stored);
        QCOMPARE(out.message, QStringLiteral("提交失败，请稍后再试!"));
        QVERIFY(out.queryCode.isEmpty());
        // Nothing is stored under this mobile number, even in the cases where uploads had already
        // gone through.
        QCOMPARE(aftersales::Servers::rows(mobile).size(), 0);
        QVERIFY(!out.mailSent);
        // Waits a little so that a mail arriving late would still be counted.
        QTest::qWait(300);
        QCOMPARE(servers.mailCount(), mailsBefore);
    }

    void failedMailKeepsTheStoredRequest() {
        // Mail is pointed at a closed port. The request must still be stored and reported as a
        // success, with only mailSent false.
        DeployConfig::instance().set(QStringLiteral("mail/port"), QString::number(nettest::closedPort()));
        const RepairSubmission::Outcome out =
            RepairSubmission::perform(request(QStringLiteral("13700000020")), RepairMail::account());
        DeployConfig::instance().set(QStringLiteral("mail/port"), QString::number(servers.mail->port()));
        QVERIFY(out.stored);
        QVERIFY(!out.mailSent);
        QCOMPARE(out.message, QStringLiteral("提交成功!"));
        QCOMPARE(aftersales::Servers::rows(out.queryCode).size(), 1);
        // The connection failure is logged, and the mail password never appears anywhere in the
        // log.
        QVERIFY(!mailtest::LogCapture::instance().find(QStringLiteral("服务器连接失败!")).isEmpty());
        QVERIFY(mailtest::LogCapture::instance().find(QString::fromLatin1(aftersales::Servers::MailPassword)).isEmpty());
    }

    // Feedback numbers count per day from 000001. Attachments go under a folder named after the
    // user id followed by that number, and a submission with no attachments sends empty addresses.
    void feedbackNumbersAttachmentsAndValues() {
        const QDate day(2031, 1, 1);
        FeedbackRequest f;
        f.userId = QStringLiteral("1001");
        f.userName = QStringLiteral("13800000000");
        f.model = QStringLiteral("KX-8");
        f.category = QStringLiteral("软件问题");
        f.description = QStringLiteral("a&b#c=d");
        f.contactMethod = QStringLiteral("邮箱");
        f.contactValue = QStringLiteral("x@y.z");
        f.attachments << servers.makeFile(QStringLiteral("log.txt"), "log");

        const FeedbackSubmission::Outcome first = FeedbackSubmission::perform(f, day);
        QVERIFY2(first.posted, qPrintable(first.message));
        QCOMPARE(first.number, QStringLiteral("000001"));
        f.attachments.clear();
        const FeedbackSubmission::Outcome second = FeedbackSubmission::perform(f, day);
        QVERIFY(second.posted);
        QCOMPARE(second.number, QStringLiteral("000002"));
        QCOMPARE(second.addresses, QString());

        const QJsonObject state = servers.refState();
        QCOMPARE(uploadsUnder(QStringLiteral("6Feedback/attachment/1001000001")), 1);
        const QJsonArray feedback = state.value(QStringLiteral("feedback")).toArray();
        // The second-to-last entry is the first submission, the only one that had an attachment.
        QVERIFY(feedback.size() >= 2);
        const QString text = QString::fromUtf8(QJsonDocument(feedback.at(feedback.size() - 2).toObject()).toJson());
        const QJsonObject fields = feedback.at(feedback.size() - 2).toObject();
        QCOMPARE(fields.value(QStringLiteral("desc")).toString(), QStringLiteral("a&b#c=d"));
        QCOMPARE(fields.value(QStringLiteral("newfile")).toString(), first.addresses);
        QVERIFY2(first.addresses.startsWith(QLatin1String("   ")) && first.addresses.endsWith(QLatin1String("log.txt")),
                 qPrintable(text));
        QCOMPARE(fields.value(QStringLiteral("qus_type")).toString(), QStringLiteral("软件问题"));
    }

    void feedbackFailures_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("post rejected") << "post";
        QTest::newRow("upload refused") << "upload";
    }
    void feedbackFailures() {
        QFETCH(QString, fault);
        FeedbackRequest f;
        // The "post" row relies on the reference server refusing this user id. The "upload" row
        // breaks only the upload token.
        f.userId = fault == QLatin1String("post") ? QStringLiteral("999999") : QStringLiteral("1001");
        f.model = QStringLiteral("KX-8");
        f.category = QStringLiteral("其它");
        f.description = QStringLiteral("failure ") + fault;
        if (fault == QLatin1String("upload")) {
            f.attachments << servers.makeFile(QStringLiteral("c.txt"), "c");
            DeployConfig::instance().set(QStringLiteral("upload/token"), QStringLiteral("wrong"));
        }
        const int before = servers.refState().value(QStringLiteral("feedback")).toArray().size();
        const FeedbackSubmission::Outcome out = FeedbackSubmission::perform(f);
        DeployConfig::instance().set(QStringLiteral("upload/token"), QStringLiteral("vsorxr"));
        QVERIFY(!out.posted);
        QCOMPARE(out.message, QStringLiteral("提交失败，请稍后再试!"));
        // A failed feedback adds no entry on the server.
        QCOMPARE(servers.refState().value(QStringLiteral("feedback")).toArray().size(), before);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAfterSalesSubmission)
#include "tst_aftersalessubmission.moc"
