#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The remote after-sales database, the table service on the primary file
// server, and the one check whether the PC is online. Connection values come
// from the deployment configuration (db/host, db/port, db/name, db/user,
// db/password; table service: files/primary).
class MySQLManager : public QObject {
    Q_OBJECT
public:
    static MySQLManager* instance();

    static constexpr int OpenAttempts = 3;
    static constexpr int TableTimeoutMs = 10000;
    static constexpr int RepairColumns = 36; // text columns after the generated UUID

    // The repair request statements, values always bound, never spliced.
    static QString repairInsertStatement();
    static QString repairLookupStatement();
    // The only ways into the database: fixed statements, values bound.
    bool insertRepairRequest(const QStringList& columns); // exactly RepairColumns values
    // On success `result` holds the executed query before its first row.
    bool findRepairRequests(const QString& phoneOrFindCode, QSqlQuery& result);

    // GETs the table-service base followed by `query`; fills `out` with the
    // reply's values when it contains "success".
    bool requestTable(QStringList& out, const QString& query);
    static bool parseTableReply(const QString& body, QStringList& out);
    // Table-service queries of the product page, values percent-encoded.
    static QString queryTableQuery(const QString& table, const QString& date);
    static QString insertTableQuery(const QString& table, const QString& id, const QString& code, const QString& date);
    static QString modyTableQuery(const QString& table, const QString& date, const QString& code);

    bool isNetworkOnline() const;

private:
    MySQLManager();
    // Runs one of the fixed statements above; values bind to its "?"
    // placeholders in order.
    bool execute(const QString& sql, const QVariantList& values);
    bool query(const QString& sql, QSqlQuery& result, const QVariantList& values);
    void readConfiguration();
    bool openDatabase();

    QString m_driver;
    QString m_host;
    int m_port = 3306;
    QString m_user;
    QString m_password;
    QString m_name;
    QSqlDatabase m_db;
    QString m_tableBase;
};
