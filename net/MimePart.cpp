/*
 * Renders a part as Content-Type, Content-Transfer-Encoding and optional Content-ID headers, then
 * an empty line, then the content. Subclasses supply three things through virtual hooks: the raw
 * bytes, extra type parameters, and whether their content is made of already encoded children.
 */
#include "net/MimePart.h"

#include "net/EmailAddress.h"

MimePart::MimePart() = default;

MimePart::~MimePart() = default;

// Content is kept as given, unlike the header parameters below, because it is transfer-encoded
// only at rendering.
void MimePart::setContent(const QByteArray& content) {
    m_content = content;
}

// Header parameters are single-line values: a line break would end the header.
void MimePart::setContentId(const QString& id) {
    m_contentId = EmailAddress::stripLineBreaks(id);
}

void MimePart::setContentName(const QString& name) {
    m_contentName = EmailAddress::stripLineBreaks(name);
}

void MimePart::setContentType(const QString& type) {
    m_contentType = EmailAddress::stripLineBreaks(type);
}

void MimePart::setCharset(const QString& charset) {
    m_charset = EmailAddress::stripLineBreaks(charset);
}

QString MimePart::toString() const {
    return QString::fromUtf8(render());
}

QByteArray MimePart::render() const {
    QByteArray out;
    out += "Content-Type: " + m_contentType.toUtf8();
    if (!m_contentName.isEmpty()) {
        // Quotes inside the quoted name would end it early.
        QByteArray name = m_contentName.toUtf8();
        // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes
        // are not doubled again; a name a"b is written as name="a\"b".
        name.replace('\\', "\\\\").replace('"', "\\\"");
        out += "; name=\"" + name + '"';
    }
    if (!m_charset.isEmpty())
        out += "; charset=" + m_charset.toUtf8();
    // MimeMultiPart adds its boundary parameter here.
    out += contentTypeParameters();
    out += "\r\n";

    out += "Content-Transfer-Encoding: ";
    switch (m_encoding) {
    case _7Bit:
        out += "7bit\r\n";
        break;
    case _8Bit:
        out += "8bit\r\n";
        break;
    case Base64:
        out += "base64\r\n";
        break;
    case QuotedPrintable:
        out += "quoted-printable\r\n";
        break;
    }
    if (!m_contentId.isEmpty())
        out += "Content-ID: <" + m_contentId.toUtf8() + ">\r\n";
    out += "\r\n";

    const QByteArray raw = rawContent();
    if (isContainer()) {
        out += raw;
        return out;
    }
    // Only leaf parts are transfer-encoded and passed to the formatter; 7bit and 8bit content is
    // written unchanged, without line wrapping.
    switch (m_encoding) {
    case Base64:
        out += m_formatter.format(raw.toBase64(), false);
        break;
    case QuotedPrintable:
        out += m_formatter.format(MimeContentFormatter::quotedPrintable(raw), true);
        break;
    default:
        out += raw;
        break;
    }
    return out;
}
