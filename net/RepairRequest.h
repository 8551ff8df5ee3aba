#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// One product sent for repair, its fields in the order the request uses them.
struct RepairProduct {
    QString model;
    QString serial;
    QString faultType;
    QString description;
    QString shop;
    QString purchaseTime;
    QString returnParts;
    QStringList attachments; // local file paths
};

// Who sends the products and where they go back to.
struct RepairContact {
    QString userName;
    QString mobile;
    QString wechat;
    QString qq;
    QString express;
    QString consignee;
    bool policyAccepted = false;
};

// A repair request: up to MaxProducts products and the contact data. Knows
// its validation order and the rows it becomes in RepairTabel.
class RepairRequest {
    Q_DECLARE_TR_FUNCTIONS(RepairRequest)
public:
    static constexpr int MaxProducts = 10;

    QList<RepairProduct> products;
    RepairContact contact;

    // The models offered on the page, and those whose label carries a
    // QR-code serial number (which then must be given, 8 or 11 characters).
    static QStringList models();
    static QStringList serialLabelModels();
    // Models whose serial number help is offered.
    static QStringList serialHelpModels();
    static QStringList faultTypes();
    static QStringList purchaseTimes();
    static QStringList returnPartChoices();
    static QStringList expressChoices();
    // A stored choice or state text as the interface shows it.
    static QString display(const QString& value);
    static QString initialState();
    static QString initialProgress();

    // The first failed check as the message to show, or an empty string.
    QString validate() const;

    // The 36 text columns of one product's row (after the generated UUID).
    QStringList rowColumns(int product, const QString& time, const QString& addresses,
                           const QString& queryCode) const;
    // Every attachment's file name, each followed by ";".
    static QString attachmentNames(const QStringList& files);
    // All attachments of all products, in order.
    QStringList allAttachments() const;
};
