/*
 * Reads the day's last number from the table service, computes the next one with next, and writes
 * it back. When the day has no row yet, the row is inserted first. Any failed step returns an
 * empty string.
 */
#include "net/DayNumber.h"

#include "net/MySQLManager.h"

#include <QDebug>
#include <QUuid>

QString DayNumber::next(const QString& last) {
    if (last.isEmpty())
        return QStringLiteral("000001");
    bool ok = false;
    const int value = last.trimmed().toInt(&ok);
    if (!ok || value < 0 || value >= MaxNumber)
        return QString();
    // Pads to six digits: "000041" parses to 41 and gives "000042"; 999999 is refused above, so
    // the result never reaches seven digits.
    return QStringLiteral("%1").arg(value + 1, 6, 10, QLatin1Char('0'));
}

QString DayNumber::draw(const QDate& day) {
    MySQLManager* db = MySQLManager::instance();
    const QString date = day.toString(QStringLiteral("yyyy.MM.dd"));
    const QString table = QStringLiteral("CodeProduct");
    QStringList values;
    if (!db->requestTable(values, MySQLManager::queryTableQuery(table, date))) {
        qDebug() << "day number : query failed";
        return QString();
    }
    // The last number is the second value returned; when the day has no row, last stays empty.
    const QString last = values.size() > 1 ? values.at(1) : QString();
    const QString number = next(last);
    if (number.isEmpty()) {
        qDebug() << "day number : unusable last number" << last;
        return QString();
    }
    QStringList ignored;
    if (last.isEmpty()) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (!db->requestTable(ignored, MySQLManager::insertTableQuery(table, id, number, date))) {
            qDebug() << "day number : insert failed";
            return QString();
        }
    }
    if (!db->requestTable(ignored, MySQLManager::modyTableQuery(table, date, number))) {
        qDebug() << "day number : update failed";
        return QString();
    }
    return number;
}
