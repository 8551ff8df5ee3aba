#pragma once

#include <QByteArray>

// Breaks encoded part content into lines of at most maxLength characters
// (76 for MIME). Base64 text is cut anywhere; quoted-printable text gets
// soft line breaks that never separate "=" from its two hex digits.
class MimeContentFormatter {
public:
    explicit MimeContentFormatter(int maxLength = 76);

    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }

    // content: base64 text (quotedPrintable false) or the output of
    // quotedPrintable() (true). Lines are separated by CRLF; no CRLF at the end.
    QByteArray format(const QByteArray& content, bool quotedPrintable = false) const;

    // Quoted-printable encoding of raw bytes without soft line breaks. CRLF,
    // lone LF and lone CR become hard line breaks (CRLF); blanks before a
    // line break or at the end are escaped so they survive transport.
    static QByteArray quotedPrintable(const QByteArray& data);

private:
    void appendQuotedPrintableLine(QByteArray& out, const char* line, int length) const;

    int m_maxLength;
};
