#pragma once

#include "net/RepairMail.h"
#include "net/RepairRequest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include "sms/Sms.h"

// Submits a repair request: draws a query code that no stored request
// uses, uploads the attachments, stores one row per product, mails the
// after-sales mailboxes and texts the code to the customer. Nothing counts as
// submitted before every row is stored; a failed upload or insert ends the
// submission before any mail or message.
class RepairSubmission : public QObject {
    Q_OBJECT
public:
    static constexpr int CodeAttempts = 5;

    struct Outcome {
        bool stored = false;
        QString message;   // shown to the user
        QString queryCode; // set once stored
        QString mobile;
        bool mailSent = false;
        int rows = 0;
    };

    explicit RepairSubmission(QObject* parent = nullptr);

    // The text message goes through this object (it lives on this thread).
    void setSms(Sms* sms) { m_sms = sms; }

    // Starts the submission on the after-sales worker; false (and nothing
    // started) while one is running.
    bool start(const RepairRequest& request);
    bool isRunning() const { return m_running; }

    // The blocking steps, on the calling thread (the worker, or a test).
    static Outcome perform(const RepairRequest& request, const RepairMailAccount& mail,
                           const QDateTime& now = QDateTime::currentDateTime());
    // The query code of a day's number: the date and the number, so codes of
    // different days never meet.
    static QString queryCode(const QDate& day, const QString& number);

signals:
    void finished(const RepairSubmission::Outcome& outcome);

private:
    void complete(const Outcome& outcome);

    QPointer<Sms> m_sms;
    bool m_running = false;
};
