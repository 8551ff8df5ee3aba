#pragma once

#include <QString>

// One mailbox: address and optional display name. Both end up in header
// lines and SMTP commands, so line breaks are removed on the way in.
class EmailAddress {
public:
    EmailAddress() = default;
    explicit EmailAddress(const QString& address, const QString& name = QString());

    void setAddress(const QString& address);
    void setName(const QString& name);
    QString getAddress() const { return m_address; }
    QString getName() const { return m_name; }

    // Removes CR and LF: a line break inside a header value or an SMTP
    // command argument would start a new header or command.
    static QString stripLineBreaks(const QString& text);

private:
    QString m_address;
    QString m_name;
};
