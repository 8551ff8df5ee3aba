#pragma once

#include "net/MimeContentFormatter.h"

#include <QByteArray>
#include <QString>

// Base of all message parts: content headers and content bytes, rendered
// with the chosen transfer encoding.
class MimePart {
public:
    enum Encoding { _7Bit = 0, _8Bit = 1, Base64 = 2, QuotedPrintable = 3 };

    MimePart();
    virtual ~MimePart();

    void setContent(const QByteArray& content);
    QByteArray getContent() const { return m_content; }

    void setContentId(const QString& id);
    QString getContentId() const { return m_contentId; }
    void setContentName(const QString& name);
    QString getContentName() const { return m_contentName; }
    void setContentType(const QString& type);
    QString getContentType() const { return m_contentType; }
    void setCharset(const QString& charset);
    QString getCharset() const { return m_charset; }
    void setEncoding(Encoding encoding) { m_encoding = encoding; }
    Encoding getEncoding() const { return m_encoding; }

    MimeContentFormatter& getContentFormatter() { return m_formatter; }

    // Headers, an empty line and the encoded content.
    QString toString() const;
    QByteArray render() const;

protected:
    // The raw content before transfer encoding; parts that keep their
    // content in another form (text, child parts) override it.
    virtual QByteArray rawContent() const { return m_content; }
    // Extra Content-Type parameters after name and charset.
    virtual QByteArray contentTypeParameters() const { return QByteArray(); }
    // Child parts are already encoded; their container writes them as they are.
    virtual bool isContainer() const { return false; }

    QString m_contentType;
    QString m_charset;
    QString m_contentId;
    QString m_contentName;
    Encoding m_encoding = _7Bit;
    QByteArray m_content;
    MimeContentFormatter m_formatter{76};
};
