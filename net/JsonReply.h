#pragma once

#include <QByteArray>
#include <QJsonDocument>

namespace Json {
class Value;
}

// Parsing of JSON replies from servers, which are untrusted input: the size
// and the nesting depth are checked before the parser sees the text, and
// nothing the parser throws leaves these functions. A reply that fails any
// check is simply not a reply.
class JsonReply {
public:
    // Replies the web service, the table service and the file server send
    // are small; anything larger is not one of them.
    static constexpr qint64 MaxBytes = 4 * 1024 * 1024;
    // The deepest reply any service sends is three levels deep.
    static constexpr int MaxDepth = 32;

    static bool parse(const QByteArray& body, Json::Value* root);
    // The same checks for the Qt reader; a null document on failure.
    static QJsonDocument parseDocument(const QByteArray& body);

    // True when no array or object in the text is nested deeper than
    // MaxDepth (brackets inside strings do not count).
    static bool depthWithinLimit(const QByteArray& body);
};
