#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Product feedback as the feedback page collects it.
class FeedbackRequest {
    Q_DECLARE_TR_FUNCTIONS(FeedbackRequest)
public:
    QString userId;
    QString userName;
    QString model;
    QString hardwareVersion;
    QString firmwareVersion;
    QString otherVersion;
    QString category;
    QString description;
    QString contactMethod;
    QString contactValue;
    QStringList attachments; // local file paths

    static QStringList categories();
    static QStringList contactMethods();

    // The first failed check as the message to show, or an empty string.
    QString validate() const;
    // The web service path and query; every value percent-encoded.
    QString query(const QString& addresses) const;
};
