#include "app/DeployConfig.h"
#include "net/MySQLManager.h"
#include "tests/net/NetTestSupport.h"

#include <QFile>
#include <QSqlRecord>
#include <QUuid>
#include <QtTest>

// Repair requests in the RepairTabel of the MariaDB fixture.
class TestRepairDatabase : public QObject {
    Q_OBJECT
    MySQLManager* db = nullptr;
    QString password;
    static constexpr int PhoneColumn = 4;     // after the UUID
    static constexpr int FindCodeColumn = 36;

    static QStringList row(const QString& phone, const QString& findCode, const QString& name) {
        QStringList columns;
        for (int i = 0; i < MySQLManager::RepairColumns; ++i)
            columns << QStringLiteral("c%1").arg(i + 1);
        columns[2] = name;
        columns[3] = phone;
        columns[35] = findCode;
        columns[7] = QString(); // an empty field stays an empty text
        return columns;
    }
    int count(QSqlQuery& q) {
        int n = 0;
        while (q.next())
            ++n;
        return n;
    }

private slots:
    void initTestCase() {
        QFile env(QStringLiteral(KORVEX_BINARY_DIR "/mariadb/env"));
        QVERIFY2(env.open(QIODevice::ReadOnly), "the mariadb fixture has not started");
        for (const QByteArray& line : env.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq <= 0)
                continue;
            const QString key = QString::fromUtf8(line.left(eq)).mid(QStringLiteral("KORVEX_DB_").size()).toLower();
            const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
            if (key != QLatin1String("socket"))
                DeployConfig::instance().set(QStringLiteral("db/") + key, value);
            if (key == QLatin1String("password"))
                password = value;
        }
        db = MySQLManager::instance();
        QVERIFY(db->execute(QStringLiteral("delete from RepairTabel;")));
    }

    void insertedRowsAreFoundByPhoneAndByFindCode() {
        nettest::LogCapture log;
        const QString name = QStringLiteral("O'Brien \"王\" \\ ; --");
        QVERIFY(db->insertRepairRequest(row(QStringLiteral("13800000001"), QStringLiteral("FC-0001"), name)));
        QVERIFY(db->insertRepairRequest(row(QStringLiteral("13800000002"), QStringLiteral("FC-0002"), QStringLiteral("b"))));

        for (const QString& key : {QStringLiteral("13800000001"), QStringLiteral("FC-0001")}) {
            QSqlQuery q;
            QVERIFY(db->findRepairRequests(key, q));
            QVERIFY(q.next());
            QVERIFY(!QUuid(q.value(0).toString()).isNull());
            QCOMPARE(q.value(3).toString(), name);
            QCOMPARE(q.value(PhoneColumn).toString(), QStringLiteral("13800000001"));
            QCOMPARE(q.value(FindCodeColumn).toString(), QStringLiteral("FC-0001"));
            QVERIFY(!q.value(8).isNull());
            QCOMPARE(q.value(8).toString(), QString());
            QCOMPARE(q.record().count(), 1 + MySQLManager::RepairColumns);
            QVERIFY(!q.next());
        }
        QVERIFY(!password.isEmpty());
        QVERIFY2(!log.text().contains(password), "the database password must not be logged");
    }

    void lookupValueIsNeverSql_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("always true") << QStringLiteral("' or '1'='1");
        QTest::newRow("comment") << QStringLiteral("13800000001' -- ");
        QTest::newRow("union") << QStringLiteral("x' union select * from RepairTabel -- ");
        QTest::newRow("empty") << QString();
    }
    void lookupValueIsNeverSql() {
        QFETCH(QString, value);
        QSqlQuery q;
        QVERIFY(db->findRepairRequests(value, q));
        QCOMPARE(count(q), 0);
    }

    void droppedConnectionIsReopened() {
        QSqlQuery q;
        QVERIFY(db->query(QStringLiteral("select connection_id();"), q) && q.next());
        const QString first = q.value(0).toString();
        // The server ends the kept connection (as an idle time-out would).
        QSqlQuery killer;
        db->query(QStringLiteral("kill connection %1;").arg(first), killer);
        QSqlQuery again;
        QVERIFY(db->query(QStringLiteral("select connection_id();"), again) && again.next());
        QVERIFY(again.value(0).toString() != first);
    }

    void insertNeedsAllColumns() {
        QStringList columns = row(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
        columns.removeLast();
        QVERIFY(!db->insertRepairRequest(columns));
        QVERIFY(!db->execute(QStringLiteral("select * from NoSuchTable;")));
    }
};

QTEST_GUILESS_MAIN(TestRepairDatabase)
#include "tst_repairdatabase.moc"
