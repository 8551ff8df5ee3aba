/*
 * Fetches this machine's country code from the geolocation host's /json endpoint with a blocking
 * GET and reads its countryCode field. Every failure, from a missing host to an empty answer,
 * yields the text "networkerror".
 */
#include "app/CountryLookup.h"

#include "app/DeployConfig.h"

#include "net/BlockingHttp.h"
#include "net/JsonReply.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrl>

QString CountryLookup::queryCountryCode() {
    return queryCountryCode(DeployConfig::instance().value(QStringLiteral("geo/host")));
}

QString CountryLookup::parseReply(const QByteArray& body) {
    const QJsonObject o = JsonReply::parseDocument(body).object();
    return o.value(QStringLiteral("countryCode")).toString();
}

QString CountryLookup::queryCountryCode(const QString& host, int timeoutMs) {
    const QString errorCode = QStringLiteral("networkerror");
    if (host.isEmpty()) {
        qDebug() << "Request failed with error:" << "no geolocation host configured";
        return errorCode;
    }
    QString base = host;
    if (!base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("http://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const BlockingHttp::Result r = BlockingHttp::get(QUrl(base + QStringLiteral("/json")), timeoutMs);
    if (r.timedOut || r.tooLarge) {
        qDebug() << "Request failed with error:" << r.errorText;
        return errorCode;
    }
    // An HTTP error is only logged here; the body is still parsed, and only an empty code turns
    // into the error text.
    if (r.error != QNetworkReply::NoError)
        qDebug() << "Request failed with error:" << r.errorText;
    const QString code = parseReply(r.body);
    qDebug() << "data:" << r.body;
    qDebug() << "countryCode:" << code;
    return code.isEmpty() ? errorCode : code;
}
