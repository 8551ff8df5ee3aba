/*
 * Builds the version text from the KORVEX_VERSION build macro and compares dotted version texts by
 * number. parse splits a text into integers, compare walks both lists side by side, and isNewer
 * asks compare for a strict increase.
 */
#include "app/AppVersion.h"

#include <QList>
#include <QStringList>

#ifndef KORVEX_VERSION
#error "KORVEX_VERSION must be defined by the build"
#endif

QString AppVersion::text() { return QStringLiteral("V") + QStringLiteral(KORVEX_VERSION); }

bool AppVersion::parse(const QString& text, QList<int>* parts) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('V')) || t.startsWith(QLatin1Char('v')))
        t.remove(0, 1);
    if (t.isEmpty())
        return false;
    const QStringList fields = t.split(QLatin1Char('.'));
    // At most eight fields of one to nine digits each, so toInt cannot overflow: the largest,
    // 999999999, still fits in an int.
    if (fields.size() > 8)
        return false;
    for (const QString& f : fields) {
        // Digits only: no signs, blanks or suffixes; at most nine of them.
        if (f.isEmpty() || f.size() > 9)
            return false;
        for (const QChar c : f)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        parts->append(f.toInt());
    }
    return true;
}

int AppVersion::compare(const QString& a, const QString& b) {
    QList<int> pa;
    QList<int> pb;
    if (!parse(a, &pa) || !parse(b, &pb))
        return 0;
    const int n = qMax(pa.size(), pb.size());
    for (int i = 0; i < n; ++i) {
        // value(i) gives 0 past the end of a list, so "V3" equals "3.0.0", and "3.10" beats "3.9"
        // because 10 > 9.
        const int x = pa.value(i);
        const int y = pb.value(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool AppVersion::isNewer(const QString& candidate, const QString& current) {
    QList<int> parts;
    return parse(candidate, &parts) && compare(candidate, current) > 0;
}
