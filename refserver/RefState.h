#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Everything the services remember while they run. Nothing is persisted:
// every start begins from the data set and its configuration.
struct RefState {
    using Fields = QVector<QPair<QString, QString>>; // ordered name/value pairs

    struct User {
        QString id;
        QString username;
        Fields profile; // username, tel, email, VX, QQ, facebook, address, pwd, key, Date, Date2
    };
    struct Upload {
        QString uploadPath;
        QString fileName;
        QString ext;
        qint64 size = 0;
        QString url;
    };
    struct LoggedRequest {
        QDateTime time;
        QString method;
        QString target;
        QString range;
        qint64 contentLength = 0;
        int status = 0; // 0 = never answered, -1 = dropped
    };

    QHash<QString, User> usersById;
    QHash<QString, QString> userIdByName;
    int nextUserId = 1001;
    QHash<QString, QString> verifyCodes; // username -> last code issued
    QList<Fields> feedback;
    QList<Upload> uploads;
    QHash<QString, QList<Fields>> tables; // table name -> rows
    QList<LoggedRequest> requests;        // most recent last, bounded

    QJsonObject toJson() const;
};
