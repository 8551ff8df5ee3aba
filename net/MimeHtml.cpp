/*
 * Builds a text part and sets its content type to text/html.
 */
#include "net/MimeHtml.h"

MimeHtml::MimeHtml(const QString& html) : MimeText(html) {
    m_contentType = QStringLiteral("text/html");
}
