#pragma once

#include "net/EmailAddress.h"
#include "net/MimePart.h"

#include <QList>
#include <QString>

class MimeMultiPart;

// A mail message: sender, recipients, subject and one content part.
// With automatic content the message owns a multipart/related container
// and addPart() appends to it; parts themselves stay the caller's.
class MimeMessage {
public:
    enum RecipientType { To = 0, Cc = 1, Bcc = 2 };

    explicit MimeMessage(bool createAutoMimeContent = true);
    ~MimeMessage();
    MimeMessage(const MimeMessage&) = delete;
    MimeMessage& operator=(const MimeMessage&) = delete;

    void setSender(const EmailAddress& sender) { m_sender = sender; }
    const EmailAddress& getSender() const { return m_sender; }
    void addRecipient(const EmailAddress& recipient, RecipientType type = To);
    const QList<EmailAddress>& getRecipients(RecipientType type = To) const;

    void setSubject(const QString& subject);
    QString getSubject() const { return m_subject; }

    // Encoding of display names and the subject: base64 or quoted-printable
    // produce encoded words, anything else writes them as they are.
    void setHeaderEncoding(MimePart::Encoding encoding) { m_headerEncoding = encoding; }
    MimePart::Encoding getHeaderEncoding() const { return m_headerEncoding; }

    // Appends to the automatic content; without it, does nothing.
    void addPart(MimePart* part);
    // Replaces the content part (not owned unless it is the automatic one).
    void setContent(MimePart* content);
    MimePart* getContent() const { return m_content; }

    QString toString() const;
    QByteArray render() const;

private:
    QByteArray encodeHeaderText(const QString& text) const;
    QByteArray mailbox(const EmailAddress& address) const;

    EmailAddress m_sender;
    QList<EmailAddress> m_to;
    QList<EmailAddress> m_cc;
    QList<EmailAddress> m_bcc;
    QString m_subject;
    MimePart::Encoding m_headerEncoding = MimePart::_8Bit;
    MimePart* m_content = nullptr;
    MimeMultiPart* m_autoContent = nullptr;
};
