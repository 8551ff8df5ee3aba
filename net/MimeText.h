#pragma once

#include "net/MimePart.h"

#include <QString>

// A text part: "text/plain", UTF-8, sent 8bit unless told otherwise.
class MimeText : public MimePart {
public:
    explicit MimeText(const QString& text = QString());

    void setText(const QString& text) { m_text = text; }
    QString getText() const { return m_text; }

protected:
    QByteArray rawContent() const override { return m_text.toUtf8(); }

    QString m_text;
};
