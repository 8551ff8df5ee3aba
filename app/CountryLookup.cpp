#include "app/CountryLookup.h"

#include "app/DeployConfig.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

QString CountryLookup::queryCountryCode() {
    return queryCountryCode(DeployConfig::instance().value(QStringLiteral("geo/host")));
}

QString CountryLookup::parseReply(const QByteArray& body) {
    const QJsonObject o = QJsonDocument::fromJson(body).object();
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
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(base + QStringLiteral("/json"))));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    if (!reply->isFinished()) {
        qDebug() << "Request failed with error:" << "timed out";
        reply->abort();
        reply->deleteLater();
        return errorCode;
    }
    timer.stop();
    if (reply->error() != QNetworkReply::NoError)
        qDebug() << "Request failed with error:" << reply->errorString();
    const QByteArray body = reply->readAll();
    const QString code = parseReply(body);
    qDebug() << "data:" << body;
    qDebug() << "countryCode:" << code;
    reply->deleteLater();
    return code.isEmpty() ? errorCode : code;
}
