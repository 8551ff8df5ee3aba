#pragma once

#include "net/RepairRequest.h"

#include <QString>
#include <QStringList>

// Where the repair mail goes and how it is sent: server from the deployment
// configuration (mail/host, mail/port), account and mailboxes from the
// maintenance catalogue.
struct RepairMailAccount {
    QString host;
    int port = 25;
    QString user;
    QString password;
    QStringList recipients;
};

// The mail that tells the after-sales mailboxes about a repair request.
class RepairMail {
public:
    // Read on the interface thread, where the store is written.
    static RepairMailAccount account();
    // The HTML body; every value typed by the user is escaped. `attachments`
    // holds, per product, what the product line shows of its files.
    static QString body(const RepairRequest& request, const QList<QStringList>& attachments);
    // Connects (upgrading to TLS when the server offers it), logs in and
    // sends; every failure is logged and gives false.
    static bool send(const RepairMailAccount& account, const QString& html);
};
