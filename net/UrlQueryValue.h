#pragma once

#include <QString>
#include <QUrl>

// Values inserted into a request URL are percent-encoded, so that a value
// holding "&", "=", "#" or blanks cannot add or change query parameters.
class UrlQueryValue {
public:
    static QString encode(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }
    static QString encode(qint64 value) { return QString::number(value); }
};
