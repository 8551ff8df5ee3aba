/*
 * Checks `AppVersion`'s text and comparison rules and the account binding of `VerificationCode`,
 * using data-driven QtTest rows. Each `_data` function lists rows, and the matching test fetches
 * the columns and checks one row at a time.
 */
#include "app/AppVersion.h"
#include "app/VerificationCode.h"

#include <QtTest>

class TestAppVersion : public QObject {
    Q_OBJECT
private slots:
    // The shown version must start with "V" and compare equal to the build's `KORVEX_VERSION`
    // macro.
    void theOneVersion() {
        QVERIFY(AppVersion::text().startsWith(QLatin1Char('V')));
        QCOMPARE(AppVersion::compare(AppVersion::text(), QStringLiteral(KORVEX_VERSION)), 0);
    }

    void compare_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << "V3.3.5" << "V3.3.5" << 0;
        QTest::newRow("numeric, not text") << "V3.3.10" << "V3.3.9" << 1;
        QTest::newRow("major") << "V4.0.1" << "V3.9.9" << 1;
        QTest::newRow("older") << "V3.2.9" << "V3.3.5" << -1;
        QTest::newRow("missing part is 0") << "V3.3" << "V3.3.0" << 0;
        QTest::newRow("lower-case v and none") << "v3.4" << "3.3.5" << 1;
        QTest::newRow("garbage never newer") << "V3.x" << "V3.3.5" << 0;
        QTest::newRow("empty") << "" << "V3.3.5" << 0;
    }
    // Each row is also checked with its arguments swapped, and the result must be negated. Equal
    // pairs and unusable text therefore give 0 both ways.
    void compare() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(AppVersion::compare(a, b), expected);
        QCOMPARE(AppVersion::compare(b, a), -expected);
    }

    void isNewer_data() {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << "V3.3.5" << false;
        QTest::newRow("newer") << "V3.3.6" << true;
        QTest::newRow("older but longer text") << "V3.3.4.9" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("suffix") << "V3.4-beta" << false;
        QTest::newRow("blank inside") << "V3. 4" << false;
    }
    void isNewer() {
        QFETCH(QString, candidate);
        QFETCH(bool, newer);
        QCOMPARE(AppVersion::isNewer(candidate, QStringLiteral("V3.3.5")), newer);
    }

    void verificationCodeBindsTheAccount_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("same account, right code") << "13800000000" << "246810" << true;
        QTest::newRow("other account") << "13900000000" << "246810" << false;
        QTest::newRow("wrong code") << "13800000000" << "246811" << false;
        QTest::newRow("empty typed") << "13800000000" << "" << false;
    }
    // A new code confirms nothing, not even empty input. After `remember`, only the same account
    // with the same code confirms, and `clear` makes that pair fail again.
    void verificationCodeBindsTheAccount() {
        QFETCH(QString, account);
        QFETCH(QString, typed);
        QFETCH(bool, confirms);
        VerificationCode code;
        QVERIFY(!code.confirms(QString(), QString()));
        code.remember(QStringLiteral("13800000000"), QStringLiteral("246810"));
        QCOMPARE(code.confirms(account, typed), confirms);
        code.clear();
        QVERIFY(!code.confirms(QStringLiteral("13800000000"), QStringLiteral("246810")));
    }

    void acceptableAccounts_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("ok");
        QTest::newRow("11 digits") << "13800000000" << true;
        QTest::newRow("10 digits") << "1380000000" << false;
        QTest::newRow("mail") << "pilot@korvex.example" << true;
        QTest::newRow("empty") << "" << false;
    }
    void acceptableAccounts() {
        QFETCH(QString, account);
        QFETCH(bool, ok);
        QCOMPARE(VerificationCode::isAcceptableAccount(account), ok);
    }
};

QTEST_GUILESS_MAIN(TestAppVersion)
#include "tst_appversion.moc"
