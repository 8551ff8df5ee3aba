/*
 * Checks how `DeployConfig` reads an ini file, checks base addresses, numbers and switches, and
 * masks secrets. Each test resets the shared singleton. A message handler collects warnings so
 * tests can require a warning that names the key, or none at all. `init` empties that list before
 * each row.
 */
#include "app/DeployConfig.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The handler can be called from any thread, so the warning list is guarded by a mutex.
QMutex warningsMutex;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// Only warnings are kept. Every message is then passed on to the handler installed before, so
// normal output still appears.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg) {
        QMutexLocker lock(&warningsMutex);
        warnings << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

class TestDeployConfig : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // The file is rewritten for each row, and the singleton is cleared before `load`, so values
    // from an earlier row cannot satisfy a later one. A short write makes the helper return false,
    // and the test fails.
    bool loadText(const QByteArray& text) {
        const QString path = dir.filePath(QStringLiteral("korvex.ini"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return false;
        f.close();
        DeployConfig::instance().clear();
        return DeployConfig::instance().load(path);
    }
    static QString warningText() {
        QMutexLocker lock(&warningsMutex);
        return warnings.join(QLatin1Char('\n'));
    }

private slots:
    // The handler is installed once for the whole run. `cleanupTestCase` restores the previous
    // handler and clears the singleton.
    void initTestCase() { previousHandler = qInstallMessageHandler(collect); }
    void cleanupTestCase() {
        qInstallMessageHandler(previousHandler);
        DeployConfig::instance().clear();
    }
    void init() {
        QMutexLocker lock(&warningsMutex);
        warnings.clear();
    }

    // Values must come back as written: commas and inner blanks are kept, a leading byte-order
    // mark still lets the first group be read, and CRLF line ends are accepted. In the quoted row,
    // the stored text decodes to x, then a comma, a double quote, y and a backslash.
    void valuesReadAsWritten_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("comma") << QByteArray("[db]\npassword=Ab3,xY9\n") << "db/password" << "Ab3,xY9";
        QTest::newRow("comma and blanks") << QByteArray("[db]\nuser = a, b ,c\n") << "db/user" << "a, b ,c";
        QTest::newRow("quoted") << QByteArray("[db]\npassword=\"x,\\\"y\\\\\"\n") << "db/password" << "x,\"y\\";
        QTest::newRow("equals sign in value") << QByteArray("[sms]\nappkey=k=v==\n") << "sms/appkey" << "k=v==";
        QTest::newRow("first group after a byte-order mark")
            << QByteArray("\xEF\xBB\xBF[web]\nprimary=http://h:88/\n") << "web/primary" << "http://h:88/";
        QTest::newRow("comment lines") << QByteArray("; note\n# note\n[mail]\nhost=m.example\n") << "mail/host"
                                       << "m.example";
        QTest::newRow("CRLF lines") << QByteArray("[mail]\r\nport=587\r\n") << "mail/port" << "587";
        QTest::newRow("UTF-8") << QByteArray("[db]\nname=售后\n") << "db/name" << QStringLiteral("售后");
    }
    void valuesReadAsWritten() {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(loadText(file));
        QCOMPARE(DeployConfig::instance().value(key), value);
    }

    void baseAddresses_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("address"); // empty: unusable, with a warning
        QTest::newRow("final slash added") << "http://h:88" << "http://h:88/";
        QTest::newRow("path without final slash") << "http://h:88/svc" << "http://h:88/svc/";
        QTest::newRow("kept") << "https://h/" << "https://h/";
        QTest::newRow("no scheme") << "h:88" << "";
        QTest::newRow("other scheme") << "ftp://h/" << "";
        QTest::newRow("with a query") << "http://h/?a=1" << "";
        QTest::newRow("missing") << "" << "";
    }
    // A usable address always ends with "/" and produces no warning. An unusable one (missing, no
    // scheme, another scheme, or a query) yields an empty string and a warning naming the key.
    void baseAddresses() {
        QFETCH(QString, written);
        QFETCH(QString, address);
        QVERIFY(loadText(written.isEmpty() ? QByteArray("[web]\n") : "[web]\nprimary=" + written.toUtf8() + "\n"));
        QCOMPARE(DeployConfig::instance().baseAddress(QStringLiteral("web/primary")), address);
        if (address.isEmpty())
            QVERIFY2(warningText().contains(QLatin1String("web/primary")), qPrintable(warningText()));
        else
            QVERIFY2(warningText().isEmpty(), qPrintable(warningText()));
    }

    void unusableNumbersAndSwitchesAreReported_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("usable");
        QTest::newRow("port") << "db/port" << "3307" << true;
        QTest::newRow("port with letters") << "db/port" << "33o6" << false;
        QTest::newRow("switch") << "mail/allowUnverifiedPlain" << "yes" << true;
        QTest::newRow("switch misspelt") << "mail/allowUnverifiedPlain" << "ture" << false;
    }
    // Unusable text falls back to the default: "33o6" gives 3306 and "ture" gives false. The key
    // shows up in a warning only in those rows.
    void unusableNumbersAndSwitchesAreReported() {
        QFETCH(QString, key);
        QFETCH(QString, written);
        QFETCH(bool, usable);
        DeployConfig& c = DeployConfig::instance();
        c.clear();
        c.set(key, written);
        if (key == QLatin1String("db/port"))
            QCOMPARE(c.intValue(key, 3306), usable ? written.toInt() : 3306);
        else
            QCOMPARE(c.boolValue(key, false), usable);
        QCOMPARE(warningText().contains(key), !usable);
    }

    // A password read as a number returns the default 1. The warning names the key but never
    // contains the value.
    void secretInWarningIsMasked() {
        DeployConfig& c = DeployConfig::instance();
        c.clear();
        c.set(QStringLiteral("db/password"), QStringLiteral("Ab3,xY9"));
        QCOMPARE(c.intValue(QStringLiteral("db/password"), 1), 1);
        QVERIFY(warningText().contains(QLatin1String("db/password")));
        QVERIFY(!warningText().contains(QLatin1String("Ab3,xY9")));
    }

    // `redact` must replace the percent-encoded form of the token with "***", whether the hex
    // digits are upper-case ("%2B") or lower-case ("%2b").
    void percentEncodedSecretIsMasked() {
        DeployConfig& c = DeployConfig::instance();
        c.clear();
        c.set(QStringLiteral("upload/token"), QStringLiteral("t0k+en/&=x"));
        QCOMPARE(c.redact(QStringLiteral("a?filecontent=t0k%2Ben%2F%26%3Dx&b t0k%2ben%2f%26%3dx")),
                 QStringLiteral("a?filecontent=***&b ***"));
    }
};

QTEST_GUILESS_MAIN(TestDeployConfig)
#include "tst_deployconfig.moc"
