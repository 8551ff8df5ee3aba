/*
 * Keeps CR and LF out of both fields: the constructor and each setter pass their text through
 * stripLineBreaks.
 */
#include "net/EmailAddress.h"

EmailAddress::EmailAddress(const QString& address, const QString& name)
    : m_address(stripLineBreaks(address)), m_name(stripLineBreaks(name)) {}

void EmailAddress::setAddress(const QString& address) {
    m_address = stripLineBreaks(address);
}

void EmailAddress::setName(const QString& name) {
    m_name = stripLineBreaks(name);
}

QString EmailAddress::stripLineBreaks(const QString& text) {
    // Text without any line break is returned as it stands, which skips making a copy.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}
