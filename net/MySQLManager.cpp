/*
 * Keeps one MySQL connection under the default connection name and a blocking HTTP path to the
 * table service. Every database call goes through query and then openDatabase. openDatabase
 * rereads the configuration and reuses the open connection while host, port, user, password and
 * name are unchanged; a dropped connection is reopened and the statement retried once. Repair rows
 * are written and read only through two fixed statements with bound values, and parseTableReply
 * flattens table-service replies into a list of values.
 */
#include "net/MySQLManager.h"

#include "app/DeployConfig.h"
#include "net/BlockingHttp.h"
#include "net/UrlQueryValue.h"
#include "platform/Platform.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>

MySQLManager* MySQLManager::instance() {
    static MySQLManager* manager = new MySQLManager; // lives until the process ends
    return manager;
}

MySQLManager::MySQLManager() : m_driver(QStringLiteral("QMYSQL")) { readConfiguration(); }

void MySQLManager::readConfiguration() {
    // Always the primary deployment: the database and the table service do not
    // follow the server-selection flag.
    const DeployConfig& c = DeployConfig::instance();
    m_host = c.value(QStringLiteral("db/host"));
    m_port = c.intValue(QStringLiteral("db/port"), 3306);
    m_user = c.value(QStringLiteral("db/user"));
    m_password = c.value(QStringLiteral("db/password"));
    m_name = c.value(QStringLiteral("db/name"), QStringLiteral("KorvexAssistant"));
    m_tableBase = c.baseAddress(QStringLiteral("files/primary")) + QStringLiteral("index.php?");
}

bool MySQLManager::openDatabase() {
    // Rereading on every call lets the comparison below notice a changed configuration and
    // reconnect.
    readConfiguration();
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    // An open connection to the same account is kept: re-adding it would
    // invalidate result sets the pages still hold.
    if (m_db.isValid() && m_db.isOpen() && m_db.hostName() == m_host && m_db.port() == m_port &&
        m_db.userName() == m_user && m_db.password() == m_password && m_db.databaseName() == m_name)
        return true;
    // The member handle is released first, because removeDatabase expects no QSqlDatabase copies
    // of that connection to remain.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    m_db = QSqlDatabase::addDatabase(m_driver);
    m_db.setHostName(m_host);
    m_db.setPort(m_port);
    m_db.setUserName(m_user);
    m_db.setPassword(m_password);
    m_db.setDatabaseName(m_name);
    // Bounded waits: the pages call this on the GUI thread.
    m_db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=10;"
                                          "MYSQL_OPT_WRITE_TIMEOUT=10"));
    // Up to OpenAttempts (3) tries, stopping at the first one that opens.
    for (int attempt = 0; attempt < OpenAttempts && !m_db.isOpen(); ++attempt)
        m_db.open();
    return m_db.isOpen();
}

bool MySQLManager::execute(const QString& sql, const QVariantList& values) {
    QSqlQuery q;
    return query(sql, q, values);
}

bool MySQLManager::query(const QString& sql, QSqlQuery& result, const QVariantList& values) {
    if (!openDatabase())
        return false;
    // Values bind by position, so values[0] fills the first ? of the statement; exec is skipped
    // when prepare fails.
    auto run = [&](QSqlQuery& q) {
        bool ok = q.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        return ok && q.exec();
    };
    QSqlQuery q(m_db);
    bool ok = run(q);
    const QString code = q.lastError().nativeErrorCode();
    // Only a connection-class error or one of these two native codes leads to the single retry;
    // any other failure is returned as it is.
    if (!ok && (q.lastError().type() == QSqlError::ConnectionError || code == QLatin1String("2006") ||
                code == QLatin1String("2013"))) {
        // The server dropped the kept connection: open a new one and try once more.
        m_db.close();
        if (!openDatabase())
            return false;
        q = QSqlQuery(m_db);
        ok = run(q);
    }
    qDebug().noquote() << (ok ? "query.exec true: " : "query.exec false: ") << DeployConfig::instance().redact(sql);
    // On failure `result` is left as the caller passed it.
    if (ok)
        result = q;
    return ok;
}

QString MySQLManager::repairInsertStatement() {
    QStringList marks;
    // With RepairColumns at 36 this gives values(UUId(), ?,...,?) with 37 values, the first one
    // generated by the server.
    for (int i = 0; i < RepairColumns; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into `RepairTabel` values(UUId(), %1);").arg(marks.join(QLatin1Char(',')));
}

QString MySQLManager::repairLookupStatement() {
    return QStringLiteral("select * from RepairTabel where Phone=? or FindCode=?;");
}

bool MySQLManager::insertRepairRequest(const QStringList& columns) {
    // The count must match the 36 placeholders exactly; a mismatch is refused before any
    // connection is opened.
    if (columns.size() != RepairColumns) {
        qWarning() << "insertRepairRequest: expected" << RepairColumns << "values, got" << columns.size();
        return false;
    }
    QVariantList values;
    for (const QString& c : columns)
        values << (c.isNull() ? QString(QLatin1String("")) : c); // a null string would bind as SQL NULL
    return execute(repairInsertStatement(), values);
}

bool MySQLManager::findRepairRequests(const QString& phoneOrFindCode, QSqlQuery& result) {
    // The same key binds to both placeholders, so one text matches either the phone or the find
    // code.
    return query(repairLookupStatement(), result, {phoneOrFindCode, phoneOrFindCode});
}

QString MySQLManager::queryTableQuery(const QString& table, const QString& date) {
    // Each value is percent-encoded, so a table name or date containing & or = stays one parameter
    // value.
    return QStringLiteral("g=App&m=Diyapp&a=queryTable&tablename=%1&where=Date=%2")
        .arg(UrlQueryValue::encode(table), UrlQueryValue::encode(date));
}

QString MySQLManager::insertTableQuery(const QString& table, const QString& id, const QString& code,
                                       const QString& date) {
    return QStringLiteral("g=App&m=Diyapp&a=insertTable&tablename=%1&ID=%2&Code=%3&Date=%4")
        .arg(UrlQueryValue::encode(table), UrlQueryValue::encode(id), UrlQueryValue::encode(code),
             UrlQueryValue::encode(date));
}

QString MySQLManager::modyTableQuery(const QString& table, const QString& date, const QString& code) {
    return QStringLiteral("g=App&m=Diyapp&a=modyTable&tablename=%1&where=Date=%2&Code=%3")
        .arg(UrlQueryValue::encode(table), UrlQueryValue::encode(date), UrlQueryValue::encode(code));
}

bool MySQLManager::requestTable(QStringList& out, const QString& query) {
    readConfiguration();
    const QString url = m_tableBase + query;
    qDebug().noquote() << "url: " << DeployConfig::instance().redact(url);
    const BlockingHttp::Result r = BlockingHttp::get(QUrl(url), TableTimeoutMs);
    // A timeout is only logged; the body is still parsed, and an empty one fails the success
    // check.
    if (r.timedOut)
        qDebug().noquote() << "requestTable timed out:" << DeployConfig::instance().redact(url);
    const QString body = QString::fromUtf8(r.body);
    qDebug().noquote() << "databuff: " << DeployConfig::instance().redact(body);
    return parseTableReply(body, out);
}

bool MySQLManager::parseTableReply(const QString& body, QStringList& out) {
    // Example: {"status":"success","list":[{"ID":"1","Code":"a,b"}],"msg":"ok"} is cut before
    // ,"msg. Dropping braces, brackets, quotes and list: leaves status:success,ID:1,Code:a,b. That
    // splits into status:success, ID:1, Code:a and b, and the result is success, 1 and a,b.
    if (!body.contains(QLatin1String("success")))
        return false;
    QString text = body;
    const int msg = text.indexOf(QLatin1String(",\"msg"));
    if (msg >= 0)
        text.truncate(msg);
    for (const char* drop : {"{", "}", "[", "]", "\""})
        text.remove(QLatin1String(drop));
    text.remove(QLatin1String("list:"));

    QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // QString() compares equal to the empty string, so this drops every empty piece left by
    // doubled or trailing commas.
    parts.removeAll(QString());

    QStringList values;
    for (const QString& part : parts) {
        if (!values.isEmpty() && !part.contains(QLatin1Char(':'))) {
            values.last() += QLatin1Char(',') + part; // a value that held a comma
            continue;
        }
        // The value is what follows the single colon; a piece holding more than one colon gives an
        // empty value.
        values << (part.count(QLatin1Char(':')) == 1 ? part.mid(part.indexOf(QLatin1Char(':')) + 1) : QString());
    }

    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9a-fA-F]{4})"));
    for (QString& v : values) {
        QString decoded;
        int last = 0;
        auto it = escape.globalMatch(v);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            decoded += v.midRef(last, m.capturedStart() - last);
            decoded += QChar(static_cast<ushort>(m.captured(1).toUShort(nullptr, 16)));
            last = m.capturedEnd();
        }
        decoded += v.midRef(last);
        v = decoded;
    }
    out = values;
    return true;
}

bool MySQLManager::isNetworkOnline() const { return Platform::isOnline(); }
