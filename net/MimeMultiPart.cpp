/*
 * Builds a multipart container whose body is each child part between boundary delimiters;
 * MimePart::render writes the headers and adds the boundary parameter through
 * contentTypeParameters.
 */
#include "net/MimeMultiPart.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {
const char* const kTypeNames[] = {"multipart/mixed",    "multipart/digest", "multipart/alternative",
                                  "multipart/related",  "multipart/report", "multipart/signed",
                                  "multipart/encrypted"};
}

MimeMultiPart::MimeMultiPart(MultiPartType type) {
    setMimeType(type);
    // The boundary is the 32 hex digits of an MD5 hash of one random number's decimal text.
    const QByteArray seed = QByteArray::number(QRandomGenerator::global()->generate());
    m_boundary = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex());
}

void MimeMultiPart::addPart(MimePart* part) {
    if (part)
        m_parts.append(part);
}

void MimeMultiPart::setMimeType(MultiPartType type) {
    // Out-of-range values fall back to Related, which keeps the kTypeNames index within 0 to 6.
    if (type < Mixed || type > Encrypted)
        type = Related;
    m_type = type;
    m_contentType = QString::fromLatin1(kTypeNames[type]);
}

QByteArray MimeMultiPart::contentTypeParameters() const {
    return "; boundary=" + m_boundary.toLatin1();
}

QByteArray MimeMultiPart::rawContent() const {
    const QByteArray boundary = m_boundary.toLatin1();
    QByteArray out;
    for (const MimePart* part : m_parts) {
        out += "--" + boundary + "\r\n";
        out += part->render();
        // The line break before the next delimiter belongs to the delimiter,
        // so content without a final line break still ends where it should.
        out += "\r\n";
    }
    // The closing delimiter ends with two dashes; with no parts the body is only this line.
    out += "--" + boundary + "--\r\n";
    return out;
}
