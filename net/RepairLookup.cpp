#include "net/RepairLookup.h"

#include "net/MySQLManager.h"

#include <QSqlQuery>
#include <QVariant>

bool RepairLookup::find(const QString& key, QList<QStringList>* rows) {
    rows->clear();
    const QString value = key.trimmed();
    if (value.isEmpty())
        return true; // an empty key would match rows with an empty phone or code
    QSqlQuery q;
    if (!MySQLManager::instance()->findRepairRequests(value, q))
        return false;
    while (q.next()) {
        QStringList row;
        for (int column : shownColumns())
            row << q.value(column).toString(); // column 0 is the generated id
        rows->append(row);
    }
    return true;
}
