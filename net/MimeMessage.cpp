/*
 * Assembles a mail message: recipients sorted into To, Cc and Bcc lists, a subject with line
 * breaks removed, and one content part. render writes From, To, Cc, Subject and MIME-Version, then
 * appends the content part's own rendering. Display names and the subject are encoded as the
 * header encoding chooses. Bcc recipients are kept but never written into the headers.
 */
#include "net/MimeMessage.h"

#include "net/MimeMultiPart.h"

MimeMessage::MimeMessage(bool createAutoMimeContent) {
    if (createAutoMimeContent) {
        // The automatic multipart is the only content the destructor deletes, and addPart works
        // only while it is the content.
        m_autoContent = new MimeMultiPart(MimeMultiPart::Related);
        m_content = m_autoContent;
    }
}

MimeMessage::~MimeMessage() {
    delete m_autoContent;
}

void MimeMessage::addRecipient(const EmailAddress& recipient, RecipientType type) {
    switch (type) {
    case Cc:
        m_cc.append(recipient);
        break;
    case Bcc:
        m_bcc.append(recipient);
        break;
    // Any type other than Cc and Bcc lands in To.
    default:
        m_to.append(recipient);
        break;
    }
}

const QList<EmailAddress>& MimeMessage::getRecipients(RecipientType type) const {
    switch (type) {
    case Cc:
        return m_cc;
    case Bcc:
        return m_bcc;
    default:
        return m_to;
    }
}

void MimeMessage::setSubject(const QString& subject) {
    m_subject = EmailAddress::stripLineBreaks(subject);
}

void MimeMessage::addPart(MimePart* part) {
    // Once setContent has replaced the automatic part, addPart does nothing.
    if (m_content && m_content == m_autoContent)
        m_autoContent->addPart(part);
}

void MimeMessage::setContent(MimePart* content) {
    // Passing the automatic part itself keeps it; any other content deletes it, and that content
    // is then never deleted by the message.
    if (content != m_autoContent) {
        delete m_autoContent;
        m_autoContent = nullptr;
    }
    m_content = content;
}

QByteArray MimeMessage::encodeHeaderText(const QString& text) const {
    const QByteArray utf8 = text.toUtf8();
    if (m_headerEncoding == MimePart::Base64)
        return "=?utf-8?B?" + utf8.toBase64() + "?=";
    if (m_headerEncoding == MimePart::QuotedPrintable) {
        // Printable ASCII stands as it is, except ":" and the characters that
        // mean something inside an encoded word: "_" is a blank there, "?="
        // would end the word and "=" starts an escape.
        static const char hex[] = "0123456789ABCDEF";
        // Example: "a é" gives "=?utf-8?Q?a_=C3=A9?=", with the two UTF-8 bytes of é each escaped.
        QByteArray out = "=?utf-8?Q?";
        for (const char ch : utf8) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c > ' ' && c < 0x7F && c != ':' && c != '_' && c != '?' && c != '=') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '_';
            } else {
                out += '=';
                out += hex[c >> 4];
                out += hex[c & 0x0F];
            }
        }
        return out + "?=";
    }
    // Any other encoding leaves the text as raw UTF-8.
    return utf8;
}

QByteArray MimeMessage::mailbox(const EmailAddress& address) const {
    QByteArray out;
    const QString name = address.getName();
    if (!name.isEmpty()) {
        out += ' ';
        const bool encoded =
            m_headerEncoding == MimePart::Base64 || m_headerEncoding == MimePart::QuotedPrintable;
        static const QString specials = QStringLiteral("()<>[]:;@\\,\"");
        bool needsQuotes = false;
        for (const QChar c : name)
            if (specials.contains(c))
                needsQuotes = true;
        // Example: the name Doe, John is written as "Doe, John" in quotes, with backslashes and
        // quotes inside it escaped.
        if (!encoded && needsQuotes) {
            // A bare "," or "<" in a display name would split or end the address.
            QByteArray quoted = name.toUtf8();
            quoted.replace('\\', "\\\\").replace('"', "\\\"");
            out += '"' + quoted + '"';
        } else {
            out += encodeHeaderText(name);
        }
    }
    // Without a name, the result is just " <address>".
    out += " <" + address.getAddress().toUtf8() + '>';
    return out;
}

QString MimeMessage::toString() const {
    return QString::fromUtf8(render());
}

QByteArray MimeMessage::render() const {
    QByteArray out;
    out += "From:" + mailbox(m_sender) + "\r\n";

    // To is written even when its list is empty, Cc only when it has entries, and Bcc never.
    out += "To:";
    for (int i = 0; i < m_to.size(); ++i) {
        if (i > 0)
            out += ',';
        out += mailbox(m_to.at(i));
    }
    out += "\r\n";

    if (!m_cc.isEmpty()) {
        out += "Cc:";
        for (int i = 0; i < m_cc.size(); ++i) {
            if (i > 0)
                out += ',';
            out += mailbox(m_cc.at(i));
        }
        out += "\r\n";
    }

    out += "Subject: " + encodeHeaderText(m_subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    // Without content, the message ends after the MIME-Version line.
    if (m_content)
        out += m_content->render();
    return out;
}
