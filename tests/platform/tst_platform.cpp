/*
 * Checks three platform helpers by their visible effects: file time stamps set on a real temporary
 * file, the removal path built from udev product and devpath strings, and the layering of
 * deployment settings. The settings object is one process-wide instance, so its test clears it
 * before and after and unsets each environment variable it sets.
 */
#include "app/DeployConfig.h"
#include "platform/DeviceRemovalMonitor.h"
#include "platform/Platform.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void fileTimesAreSet() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        const QDateTime modified = QDateTime::fromString(QStringLiteral("2021-03-04T05:06:07Z"), Qt::ISODate);
        const QDateTime accessed = QDateTime::fromString(QStringLiteral("2022-01-02T03:04:05Z"), Qt::ISODate);
        // Both stamps are compared in UTC, so the local time zone cannot shift the result; a path
        // that does not exist must be refused rather than created.
        QVERIFY(Platform::setFileTimes(path, modified, accessed));
        QCOMPARE(QFileInfo(path).lastModified().toUTC(), modified);
        QCOMPARE(QFileInfo(path).lastRead().toUTC(), accessed);
        QVERIFY(!Platform::setFileTimes(dir.filePath(QStringLiteral("missing")), modified, accessed));
    }

    void removalPathFromUdev_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("devpath");
        QTest::addColumn<QString>("middle");
        // The product's hex ids are upper-cased and padded to four digits (4b4 becomes 04B4, 12
        // becomes 0012), and the digit after the devpath's last dot becomes a two-digit MI field
        // (1-2:1.2 gives MI_02).
        QTest::newRow("interface 0") << "284e/8e00/100" << "/devices/pci0000:00/usb1/1-2/1-2:1.0"
                                     << "VID_284E&PID_8E00&MI_00";
        QTest::newRow("interface 2") << "284e/8e01/200" << "/devices/usb1/1-2/1-2:1.2" << "VID_284E&PID_8E01&MI_02";
        QTest::newRow("short ids padded") << "4b4/12/1" << "/devices/usb1/3-1:1.0" << "VID_04B4&PID_0012&MI_00";
        // Without an interface tail, a product string or two readable hex ids, the expected second
        // field is empty; value(1) is also empty when the path has no '#' at all, so these rows
        // accept either outcome.
        QTest::newRow("not an interface") << "284e/8e00/100" << "/devices/usb1/1-2" << "";
        QTest::newRow("no product") << "" << "/devices/usb1/1-2:1.0" << "";
        QTest::newRow("garbage ids") << "zz/8e00" << "/devices/usb1/1-2:1.0" << "";
    }
    void removalPathFromUdev() {
        QFETCH(QString, product);
        QFETCH(QString, devpath);
        QFETCH(QString, middle);
        const QString path = DeviceRemovalMonitor::pathFromUdev(product, devpath);
        // The home page takes the second "#" field and splits it at "&".
        QCOMPARE(path.split(QLatin1Char('#')).value(1), middle);
    }

    void deployConfigLayers() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("k.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[web]\nprimary=http://127.0.0.1:1/\n[db]\npassword=file-secret\nuser=kx\n");
        f.close();
        DeployConfig& c = DeployConfig::instance();
        c.clear();
        QVERIFY(c.load(path));
        QCOMPARE(c.value(QStringLiteral("web/primary")), QStringLiteral("http://127.0.0.1:1/"));
        // An environment variable named after the section and key in upper case outranks the
        // file's value, and an explicit set outranks both.
        qputenv("KORVEX_DB_USER", "from-env");
        QCOMPARE(c.value(QStringLiteral("db/user")), QStringLiteral("from-env"));
        c.set(QStringLiteral("db/user"), QStringLiteral("explicit"));
        QCOMPARE(c.value(QStringLiteral("db/user")), QStringLiteral("explicit"));
        qunsetenv("KORVEX_DB_USER");
        // An absent key yields the fallback passed in.
        QCOMPARE(c.value(QStringLiteral("missing/key"), QStringLiteral("fb")), QStringLiteral("fb"));
        // Every occurrence of a secret's value is replaced by three asterisks, wherever it sits in
        // the text.
        QCOMPARE(c.redact(QStringLiteral("pw=file-secret;")), QStringLiteral("pw=***;"));
        // A secret given only through the environment is masked too, and a
        // value changed later is masked from then on.
        qputenv("KORVEX_SMS_APPKEY", "env-key-123");
        c.set(QStringLiteral("upload/token"), QStringLiteral("tok-456"));
        QCOMPARE(c.redact(QStringLiteral("env-key-123 tok-456 file-secret")), QStringLiteral("*** *** ***"));
        qunsetenv("KORVEX_SMS_APPKEY");
        QVERIFY(DeployConfig::isSecret(QStringLiteral("sms/appkey")));
        QVERIFY(DeployConfig::isSecret(QStringLiteral("upload/token")));
        QVERIFY(!DeployConfig::isSecret(QStringLiteral("web/primary")));
        c.clear();
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
