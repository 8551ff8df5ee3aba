/*
 * Checks the size and bracket depth of a reply before either JSON parser runs, and turns parser
 * exceptions and errors into a plain false or a null document.
 */
#include "net/JsonReply.h"

#include <QDebug>

#include <json/json.h>

#include <exception>
#include <memory>

bool JsonReply::depthWithinLimit(const QByteArray& body) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Brackets count only outside strings, and a backslash skips the next character, so in
    // {"a":"\"[["} the depth peaks at 1.
    for (const char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The check is made as each level opens, so the scan stops at the 33rd level without
            // reading further.
            if (++depth > MaxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

namespace {
bool acceptable(const QByteArray& body) {
    if (body.isEmpty())
        return false;
    if (body.size() > JsonReply::MaxBytes) {
        qDebug() << "json reply refused: " << body.size() << "bytes";
        return false;
    }
    if (!JsonReply::depthWithinLimit(body)) {
        qDebug() << "json reply refused: nested deeper than" << JsonReply::MaxDepth;
        return false;
    }
    return true;
}
} // namespace

bool JsonReply::parse(const QByteArray& body, Json::Value* root) {
    if (!acceptable(body))
        return false;
    try {
        Json::CharReaderBuilder builder;
        // The library's own guard as well: it throws past its depth limit.
        builder["stackLimit"] = MaxDepth + 1;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        return reader->parse(body.constData(), body.constData() + body.size(), root, &errors);
    } catch (const std::exception& e) {
        qDebug() << "json reply refused: " << e.what();
        *root = Json::Value();
        return false;
    }
}

QJsonDocument JsonReply::parseDocument(const QByteArray& body) {
    if (!acceptable(body))
        return QJsonDocument();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // The document is returned only when the parse reported no error; a caller detects failure
    // with isNull.
    return error.error == QJsonParseError::NoError ? doc : QJsonDocument();
}
