/*
 * Sets text part defaults; the text becomes UTF-8 bytes only at rendering.
 */
#include "net/MimeText.h"

MimeText::MimeText(const QString& text) : m_text(text) {
    m_contentType = QStringLiteral("text/plain");
    m_charset = QStringLiteral("utf-8");
    m_encoding = _8Bit;
}
