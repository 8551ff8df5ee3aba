/*
 * Sends template text messages as signed JSON posts through a `QNetworkAccessManager` it owns. The
 * two public slots choose a template id from `DeployConfig` and pass it to `send`. `send` builds
 * the signature, the body and the query, sets up TLS and posts. Replies arrive in `finished`, and
 * TLS problems in `sslErrors`; both only write to the debug log, so callers get no result back.
 */
#include "sms/Sms.h"

#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "net/JsonReply.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

Sms::Sms(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {
    connect(m_manager, &QNetworkAccessManager::finished, this, &Sms::finished);
    connect(m_manager, &QNetworkAccessManager::sslErrors, this, &Sms::sslErrors);
}

void Sms::singleMessage(QString number, QString content) {
    // The message template depends on the interface language: the English key when `DataManager`
    // is set to English, the Chinese one otherwise.
    const QString key = DataManager::instance()->english ? QStringLiteral("sms/templateEn")
                                                         : QStringLiteral("sms/templateCn");
    send(number, content, DeployConfig::instance().value(key).toLongLong());
}

void Sms::singleCode(QString mobile, QString code) {
    // The code template does not depend on the interface language.
    const DeployConfig& config = DeployConfig::instance();
    // If "sms/templateCode" is not set, the Chinese message template is used as the fallback.
    const QString id =
        config.value(QStringLiteral("sms/templateCode"), config.value(QStringLiteral("sms/templateCn")));
    // `toLongLong` yields 0 for a missing or non-numeric id, and 0 is then sent as `tpl_id`.
    send(mobile, code, id.toLongLong());
}

void Sms::send(const QString& mobile, const QString& parameter, qint64 templateId) {
    const DeployConfig& config = DeployConfig::instance();
    const QString appKey = config.value(QStringLiteral("sms/appkey"));

    // The time is in whole seconds since the epoch. The same number goes into the signature text,
    // `m_time` and the body's "time" field.
    const qint64 seconds = QDateTime::currentMSecsSinceEpoch() / 1000;
    m_time = QString::number(seconds);

    // The signature is the hex SHA-256 of "appkey=…&random=…&time=…&mobile=…". The key appears
    // only here and is never sent, while random goes in the query and time in the body.
    const QString signText =
        QStringLiteral("appkey=%1&random=%2&time=%3&mobile=%4").arg(appKey, m_random, m_time, mobile);
    const QString sig =
        QString::fromLatin1(QCryptographicHash::hash(signText.toUtf8(), QCryptographicHash::Sha256).toHex());

    QJsonObject tel;
    tel.insert(QStringLiteral("mobile"), mobile);
    tel.insert(QStringLiteral("nationcode"), QStringLiteral("86"));

    QJsonObject body;
    body.insert(QStringLiteral("ext"), QString());
    body.insert(QStringLiteral("extend"), QString());
    // The single template parameter fills the template's one slot, for example the verification
    // code.
    body.insert(QStringLiteral("params"), QJsonArray{parameter});
    body.insert(QStringLiteral("sig"), sig);
    body.insert(QStringLiteral("sign"), QStringLiteral("Korvex科技"));
    body.insert(QStringLiteral("tel"), tel);
    body.insert(QStringLiteral("time"), seconds);
    body.insert(QStringLiteral("tpl_id"), templateId);

    QUrl url(config.value(QStringLiteral("sms/url")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sdkappid"), config.value(QStringLiteral("sms/appid")));
    query.addQueryItem(QStringLiteral("random"), m_random);
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    // The default certificate store is always used. A configured CA file adds its certificates to
    // it. If that file yields none, this is logged and the request still goes out with the
    // defaults.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    const QString caFile = config.value(QStringLiteral("tls/caFile"));
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            qDebug() << "sms tls ca file unreadable : " << caFile;
        ssl.addCaCertificates(extra);
    }
    request.setSslConfiguration(ssl);

    // The log shows the request's shape; the number and the message text
    // (a verification code, a repair notice) stay out of it.
    QJsonObject logged = body;
    // Only the logged copy is masked: the number, the parameter and the signature. The posted body
    // is untouched.
    logged.insert(QStringLiteral("params"), QJsonArray{QStringLiteral("***")});
    QJsonObject loggedTel = tel;
    loggedTel.insert(QStringLiteral("mobile"), QStringLiteral("***"));
    logged.insert(QStringLiteral("tel"), loggedTel);
    logged.insert(QStringLiteral("sig"), QStringLiteral("***"));
    qDebug() << Q_FUNC_INFO << __FILE__ << __LINE__ << "sms request : " << logged;
    QNetworkReply* reply = m_manager->post(request, QJsonDocument(body).toJson());
    // The reply is only logged: a longer one than the service ever sends is cut off.
    connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > JsonReply::MaxBytes) {
            qDebug() << "sms reply too large, aborted";
            reply->abort();
        }
    });
    qDebug() << "rep" << reply;
}

void Sms::finished(QNetworkReply* reply) {
    // At most `MaxBytes` are read. `deleteLater` only frees the reply after control returns to the
    // event loop, so the `error()` call below still uses a live object.
    const QByteArray data = reply->read(JsonReply::MaxBytes);
    reply->deleteLater();
    qDebug() << Q_FUNC_INFO << __FILE__ << __LINE__ << "sms reply : " << reply->error()
             << QString::fromUtf8(data);
}

// The errors are only logged and not ignored, so the request fails, and `finished` logs the error.
void Sms::sslErrors(QNetworkReply* reply, QList<QSslError> errors) {
    Q_UNUSED(reply)
    QStringList texts;
    for (const QSslError& e : errors)
        texts << e.errorString();
    qDebug() << "sms ssl errors : " << texts.join(QStringLiteral(", "));
}
