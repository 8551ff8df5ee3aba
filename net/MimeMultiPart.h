#pragma once

#include "net/MimePart.h"

#include <QList>

// A container part. Parts are not owned: the caller keeps them alive
// until the message has been rendered or sent.
class MimeMultiPart : public MimePart {
public:
    enum MultiPartType {
        Mixed = 0,
        Digest = 1,
        Alternative = 2,
        Related = 3,
        Report = 4,
        Signed = 5,
        Encrypted = 6
    };

    explicit MimeMultiPart(MultiPartType type = Related);

    void addPart(MimePart* part);
    const QList<MimePart*>& getParts() const { return m_parts; }

    void setMimeType(MultiPartType type);
    MultiPartType getMimeType() const { return m_type; }

    QString getBoundary() const { return m_boundary; }

protected:
    QByteArray rawContent() const override;
    QByteArray contentTypeParameters() const override;
    bool isContainer() const override { return true; }

private:
    QList<MimePart*> m_parts;
    MultiPartType m_type;
    QString m_boundary;
};
