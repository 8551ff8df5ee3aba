// The private database of the test fixture accepts the repair request's
// insert (server UUID first, then 36 texts) and finds rows by Phone or
// FindCode, which must be the 4th and the 36th of those texts.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Each line splits at its first '='. Lines with no '=' or with an empty key are skipped, and a
// repeated key keeps its last value. A file that cannot be read gives an empty hash.
QHash<QString, QString> readEnvFile(const QString& path) {
    QHash<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return out;
}

// The insert of one repair row: 36 placeholders after the server's UUID.
QString insertStatement(const QStringList& values) {
    // The server fills the first column through UUId(). Each value follows in single quotes, in
    // column order.
    QString sql = QStringLiteral("insert into `RepairTabel` values(UUId()");
    for (const QString& v : values)
        sql += QStringLiteral(", '%1'").arg(v);
    return sql + QStringLiteral(");");
}

QStringList row(const QString& phone, const QString& code, const QString& model) {
    QStringList v;
    // Starts with 36 empty texts, and only the fields the lookup test reads are filled in.
    for (int i = 1; i <= 36; ++i)
        v << QString();
    v[0] = QStringLiteral("2031.07.04 10:00:00");
    // Index 3 ends up in column 4 because of the leading UUID column. Likewise model 4 goes to
    // column 5, status 27 to column 28, and code 35 to column 36.
    v[3] = phone;
    v[4] = model;
    v[27] = QStringLiteral("申报待确认");
    v[28] = QStringLiteral("待售后确认处理");
    v[35] = code;
    return v;
}

} // namespace

class TestMariaDbFixture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lookupByPhoneOrCode_data();
    void lookupByPhoneOrCode();
    void cleanupTestCase();

private:
    QSqlDatabase m_db;
};

void TestMariaDbFixture::initTestCase() {
    const QString envPath = qEnvironmentVariable("KORVEX_BINARY_DIR") + QStringLiteral("/mariadb/env");
    const auto env = readEnvFile(envPath);
    QVERIFY2(!env.isEmpty(), qPrintable(QStringLiteral("no fixture parameters in %1: run through ctest (fixture mariadb)").arg(envPath)));
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("fixture"));
    m_db.setHostName(env.value(QStringLiteral("KORVEX_DB_HOST")));
    m_db.setPort(env.value(QStringLiteral("KORVEX_DB_PORT")).toInt());
    m_db.setUserName(env.value(QStringLiteral("KORVEX_DB_USER")));
    m_db.setPassword(env.value(QStringLiteral("KORVEX_DB_PASSWORD")));
    m_db.setDatabaseName(env.value(QStringLiteral("KORVEX_DB_NAME")));
    QCOMPARE(env.value(QStringLiteral("KORVEX_DB_NAME")), QStringLiteral("KorvexAssistant"));
    QCOMPARE(env.value(QStringLiteral("KORVEX_DB_PASSWORD")).size(), 16);
    QVERIFY2(m_db.open(), qPrintable(m_db.lastError().text()));

    QSqlQuery q(m_db);
    // Clearing the table first makes the expected model lists exact, whatever earlier runs left
    // behind.
    QVERIFY2(q.exec(QStringLiteral("delete from RepairTabel")), qPrintable(q.lastError().text()));
    // Two submissions from one phone, one from another.
    const QList<QStringList> rows{row(QStringLiteral("13800000001"), QStringLiteral("000001"), QStringLiteral("KX-8")),
                                  row(QStringLiteral("13800000001"), QStringLiteral("000001"), QStringLiteral("KR-6")),
                                  row(QStringLiteral("13800000001"), QStringLiteral("000002"), QStringLiteral("KX-12")),
                                  row(QStringLiteral("13900000009"), QStringLiteral("000003"), QStringLiteral("KX-16"))};
    for (const QStringList& r : rows)
        QVERIFY2(q.exec(insertStatement(r)), qPrintable(q.lastError().text()));
}

void TestMariaDbFixture::lookupByPhoneOrCode_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("models");
    QTest::newRow("phone finds every submission") << "13800000001" << QStringList{"KR-6", "KX-12", "KX-8"};
    QTest::newRow("query code finds its submission") << "000001" << QStringList{"KR-6", "KX-8"};
    QTest::newRow("other phone") << "13900000009" << QStringList{"KX-16"};
    QTest::newRow("unknown value") << "000099" << QStringList{};
}

void TestMariaDbFixture::lookupByPhoneOrCode() {
    QFETCH(QString, value);
    QFETCH(QStringList, models);
    QSqlQuery q(m_db);
    QVERIFY2(q.exec(QStringLiteral("select * from RepairTabel where Phone='%1' or FindCode='%1';").arg(value)),
             qPrintable(q.lastError().text()));
    // 37 columns are the UUID plus the 36 inserted texts.
    QCOMPARE(q.record().count(), 37);
    QStringList found;
    while (q.next()) {
        QCOMPARE(q.value(0).toString().size(), 36); // server-made UUID
        // A row may match on either column. For example, "000001" matches through column 36 even
        // though column 4 holds the phone number.
        QVERIFY(q.value(4).toString() == value || q.value(36).toString() == value);
        QCOMPARE(q.value(28).toString(), QStringLiteral("申报待确认"));
        found << q.value(5).toString();
    }
    // Sorted because the select has no order by, so the order of the rows is not fixed.
    found.sort();
    QCOMPARE(found, models);
}

void TestMariaDbFixture::cleanupTestCase() {
    if (m_db.isOpen()) {
        // Runs only when initTestCase got as far as opening the connection. It removes the test
        // rows from the shared fixture database.
        QSqlQuery(m_db).exec(QStringLiteral("delete from RepairTabel"));
        m_db.close();
    }
}

QTEST_GUILESS_MAIN(TestMariaDbFixture)
#include "tst_mariadbfixture.moc"
