/*
 * Lets HTML be set and read through the inherited m_text field.
 */
#pragma once

#include "net/MimeText.h"

// An HTML text part.
class MimeHtml : public MimeText {
public:
    explicit MimeHtml(const QString& html = QString());

    void setHtml(const QString& html) { m_text = html; }
    QString getHtml() const { return m_text; }
};
