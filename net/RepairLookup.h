#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Finds stored repair requests by mobile number or query code and keeps
// only what the look-up table shows of each row.
class RepairLookup {
public:
    // Model, current state, progress, return express, tracking number.
    static QList<int> shownColumns() { return {5, 28, 29, 33, 25}; }

    // False when the database could not be asked; `rows` then stays empty.
    static bool find(const QString& key, QList<QStringList>* rows);
};
