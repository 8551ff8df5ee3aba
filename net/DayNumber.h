#pragma once

#include <QDate>
#include <QString>

// The day's running number of the table service (table CodeProduct, one
// row per day): every draw advances it. The first draw of a day gives
// "000001" and creates the day's row.
class DayNumber {
public:
    static constexpr int MaxNumber = 999999;

    // Six decimal digits, or an empty string when the table service did not
    // answer every step (then nothing may rely on the number).
    static QString draw(const QDate& day = QDate::currentDate());
    // The number after `last` (six digits); empty when `last` is not a number
    // in range, so a damaged row never yields a repeated number.
    static QString next(const QString& last);
};
