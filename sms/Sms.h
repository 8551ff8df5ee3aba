#pragma once

#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Sends template text messages through the cloud messaging service.
// Fire-and-forget: replies and errors only reach the debug log.
// Application id, key, address and template ids are deployment
// configuration (sms/*); the key only enters the signature.
class Sms : public QObject {
    Q_OBJECT
public:
    explicit Sms(QObject* parent = nullptr);

signals:
    void error(QString msg);

public slots:
    // Callers invoke these by name, so names and argument types are fixed.
    void singleMessage(QString number, QString content);
    void singleCode(QString mobile, QString code);

    void finished(QNetworkReply* reply);
    void sslErrors(QNetworkReply* reply, QList<QSslError> errors);

private:
    void send(const QString& mobile, const QString& parameter, qint64 templateId);

    QNetworkAccessManager* m_manager;
    QString m_time = QStringLiteral("0");
    QString m_random = QStringLiteral("0"); // fixed, part of the signature
};
