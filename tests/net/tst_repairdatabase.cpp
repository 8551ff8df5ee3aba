/*
 * Drives the MySQLManager singleton against a running MariaDB fixture. Compile-time checks first
 * prove the manager offers no public call that takes statement text. initTestCase then copies the
 * fixture's env file into DeployConfig, opens a second "admin" connection with the same settings
 * and empties RepairTabel. The later slots insert rows through the manager and read them back by
 * phone or by find code, feed quote and comment characters as lookup values, kill the manager's
 * server-side connection to see it reconnect, and rename the table away to see a refused insert
 * fail. QtTest runs slots in declaration order, and the reconnect and injection slots rely on the
 * rows the first slot inserted into the emptied table.
 */
#include "app/DeployConfig.h"
#include "net/MySQLManager.h"
#include "tests/net/NetTestSupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>
#include <QtTest>

#include <type_traits>
#include <utility>

// Pages reach the database only through bound calls: no statement text
// of theirs can be run.
template <typename T, typename = void>
struct RunsStatementText : std::false_type {};
// This partial specialisation is picked only when execute(QString, QVariantList) can be called on
// T from outside the class. A private or missing member makes the decltype ill-formed, and
// substitution then falls back to the false_type primary.
template <typename T>
struct RunsStatementText<T, std::void_t<decltype(std::declval<T&>().execute(QString(), QVariantList()))>>
    : std::true_type {};
template <typename T, typename = void>
struct QueriesStatementText : std::false_type {};
// Same detection for a query(QString, QSqlQuery&, QVariantList) member reachable from outside the
// class.
template <typename T>
struct QueriesStatementText<
    T, std::void_t<decltype(std::declval<T&>().query(QString(), std::declval<QSqlQuery&>(), QVariantList()))>>
    : std::true_type {};
// Fails the build, not the run, as soon as either member becomes callable from outside
// MySQLManager.
static_assert(!RunsStatementText<MySQLManager>::value, "raw statements must not be public");
static_assert(!QueriesStatementText<MySQLManager>::value, "raw queries must not be public");

// Repair requests in the RepairTabel of the MariaDB fixture.
class TestRepairDatabase : public QObject {
    Q_OBJECT
    MySQLManager* db = nullptr;
    // Read from the env file so the first insert slot can prove the log never shows it.
    QString password;
    // Result columns sit one past the list indices used in row(). Phone goes into columns[3] and
    // comes back at 4; the find code goes into columns[35] and comes back at 36.
    static constexpr int PhoneColumn = 4;     // after the UUID
    static constexpr int FindCodeColumn = 36;

    // Fills all MySQLManager::RepairColumns entries with "c1", "c2", … and then overwrites the
    // name, phone, find-code and index-7 slots. RepairColumns must therefore exceed 35.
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
    // The test's own connection, beside the manager's, for setting up and
    // for acting as the server would.
    QSqlQuery admin(const QString& sql) {
        // Uses the connection named "admin" from initTestCase, so it only works after that slot. A
        // failure is only warned about; callers that care check isActive() on the returned query.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("admin")));
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        return q;
    }
    QStringList otherConnections() {
        // Returns the server thread ids held by the same user, excluding this admin connection. In
        // this test those are the manager's connections. The ids come back as text so they can be
        // spliced into kill statements.
        QSqlQuery q = admin(QStringLiteral("select id from information_schema.processlist "
                                           "where id <> connection_id() and user = (select user from "
                                           "information_schema.processlist where id = connection_id());"));
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        return ids;
    }
    // Drains the query and returns its row count, leaving the query past its last row.
    int count(QSqlQuery& q) {
        int n = 0;
        while (q.next())
            ++n;
        return n;
    }

private slots:
    void initTestCase() {
        // Each KEY=value line loses a fixed prefix and is lower-cased to become a db/ key. The cut
        // is by the prefix's length only, so a …_PORT=3307 line sets db/port to 3307.
        QFile env(QStringLiteral(KORVEX_BINARY_DIR "/mariadb/env"));
        QVERIFY2(env.open(QIODevice::ReadOnly), "the mariadb fixture has not started");
        for (const QByteArray& line : env.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            // Skips lines with no '=' (indexOf gives -1) as well as lines whose '=' comes first,
            // leaving no key.
            if (eq <= 0)
                continue;
            const QString key = QString::fromUtf8(line.left(eq)).mid(QStringLiteral("KORVEX_DB_").size()).toLower();
            const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
            // The socket entry is not handed to DeployConfig, so both connections reach the server
            // by host and port.
            if (key != QLatin1String("socket"))
                DeployConfig::instance().set(QStringLiteral("db/") + key, value);
            if (key == QLatin1String("password"))
                password = value;
        }
        db = MySQLManager::instance();
        const DeployConfig& c = DeployConfig::instance();
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("admin"));
        a.setHostName(c.value(QStringLiteral("db/host")));
        // Port 3306 and the database name are only fallbacks for keys the env file lacks.
        a.setPort(c.intValue(QStringLiteral("db/port"), 3306));
        a.setUserName(c.value(QStringLiteral("db/user")));
        a.setPassword(c.value(QStringLiteral("db/password")));
        a.setDatabaseName(c.value(QStringLiteral("db/name"), QStringLiteral("KorvexAssistant")));
        QVERIFY2(a.open(), qPrintable(a.lastError().text()));
        // Starting from an empty table keeps the exact row counts below independent of earlier
        // runs.
        QVERIFY(admin(QStringLiteral("delete from RepairTabel;")).isActive());
    }

    void insertedRowsAreFoundByPhoneAndByFindCode() {
        nettest::LogCapture log;
        // Holds single and double quotes, a backslash, a semicolon, a comment marker and non-ASCII
        // text. It comes back unchanged only if the value is passed as data.
        const QString name = QStringLiteral("O'Brien \"王\" \\ ; --");
        QVERIFY(db->insertRepairRequest(row(QStringLiteral("13800000001"), QStringLiteral("FC-0001"), name)));
        QVERIFY(db->insertRepairRequest(row(QStringLiteral("13800000002"), QStringLiteral("FC-0002"), QStringLiteral("b"))));

        // The phone and the find code must each select the same single row.
        for (const QString& key : {QStringLiteral("13800000001"), QStringLiteral("FC-0001")}) {
            QSqlQuery q;
            QVERIFY(db->findRepairRequests(key, q));
            QVERIFY(q.next());
            // Column 0 is a UUID made on insert, not one of the supplied texts.
            QVERIFY(!QUuid(q.value(0).toString()).isNull());
            QCOMPARE(q.value(3).toString(), name);
            QCOMPARE(q.value(PhoneColumn).toString(), QStringLiteral("13800000001"));
            QCOMPARE(q.value(FindCodeColumn).toString(), QStringLiteral("FC-0001"));
            // Column 8 holds columns[7], which row() set to a null QString. It must read back as
            // an empty text, not as SQL NULL.
            QVERIFY(!q.value(8).isNull());
            QCOMPARE(q.value(8).toString(), QString());
            // One UUID column plus the RepairColumns supplied values.
            QCOMPARE(q.record().count(), 1 + MySQLManager::RepairColumns);
            QVERIFY(!q.next());
        }
        // Asserted first because an empty password would make the containment check below
        // meaningless.
        QVERIFY(!password.isEmpty());
        QVERIFY2(!log.text().contains(password), "the database password must not be logged");
    }

    void lookupValueIsNeverSql_data() {
        QTest::addColumn<QString>("value");
        // Each value would widen or break the lookup if it were spliced into the statement.
        // Because no row matches any of them literally, any returned row shows the text was run as
        // SQL.
        QTest::newRow("always true") << QStringLiteral("' or '1'='1");
        QTest::newRow("comment") << QStringLiteral("13800000001' -- ");
        QTest::newRow("union") << QStringLiteral("x' union select * from RepairTabel -- ");
        QTest::newRow("empty") << QString();
    }
    void lookupValueIsNeverSql() {
        QFETCH(QString, value);
        QSqlQuery q;
        // The lookup must still report success; it just matches nothing.
        QVERIFY(db->findRepairRequests(value, q));
        QCOMPARE(count(q), 0);
    }

    // The first lookup makes sure the manager holds a live connection, so there is something to
    // kill.
    void droppedConnectionIsReopened() {
        QSqlQuery q;
        QVERIFY(db->findRepairRequests(QStringLiteral("13800000001"), q));
        const QStringList before = otherConnections();
        QVERIFY(!before.isEmpty());
        // The server ends the kept connection (as an idle time-out would).
        for (const QString& id : before)
            admin(QStringLiteral("kill connection %1;").arg(id));
        QSqlQuery again;
        // The manager must notice the dead connection and reconnect on its own, still finding the
        // row inserted by the first slot.
        QVERIFY(db->findRepairRequests(QStringLiteral("13800000001"), again));
        QCOMPARE(count(again), 1);
        const QStringList after = otherConnections();
        QVERIFY(!after.isEmpty());
        // Every connection now present must be new, so the lookup did not run on a survivor.
        for (const QString& id : after)
            QVERIFY(!before.contains(id));
    }

    void insertNeedsAllColumns() {
        QStringList columns = row(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
        columns.removeLast();
        // A list one entry short of RepairColumns must be refused.
        QVERIFY(!db->insertRepairRequest(columns));
        // A statement the server refuses reports failure.
        QVERIFY(admin(QStringLiteral("rename table RepairTabel to RepairTabelAway;")).isActive());
        // The result is kept and the table renamed back before verifying, because a failing
        // QVERIFY returns at once and would otherwise leave RepairTabel renamed.
        const bool inserted = db->insertRepairRequest(row(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")));
        QVERIFY(admin(QStringLiteral("rename table RepairTabelAway to RepairTabel;")).isActive());
        QVERIFY(!inserted);
    }

};

// QTEST_GUILESS_MAIN gives a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestRepairDatabase)
#include "tst_repairdatabase.moc"
