#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// One parsed HTTP/1.1 request. Header names are stored in lower case.
struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as received, e.g. "/index.php?g=App"
    QByteArray version; // "HTTP/1.1"
    QString path;       // percent-decoded path, hook prefixes removed by the router
    QByteArray rawQuery;
    QList<QPair<QString, QString>> query; // decoded, in request order
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // small bodies only; uploads go through a body sink
    qint64 contentLength = 0;
    QVariantMap attributes; // set by the application while routing

    QByteArray header(const QByteArray& lowerName) const;
    bool hasQuery(const QString& key) const;
    QString queryValue(const QString& key) const;
    bool wantsClose() const;
};

// What to send back. Exactly one of body / file is used.
struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString filePath; // streamed from disk in chunks
    qint64 fileOffset = 0;
    qint64 fileLength = 0;
    bool isJson = false;
    // Test hooks: never answer; close without answering; answer late.
    bool hang = false;
    bool dropConnection = false;
    int delayMs = 0;

    void setHeader(const QByteArray& name, const QByteArray& value);
    static HttpResponse text(int status, const QByteArray& text);
    static HttpResponse json(const QByteArray& jsonText, int status = 200);
};

// What one client may hold of the server. Time-outs in milliseconds.
struct HttpLimits {
    // Open connections; at the limit the longest idle one makes room, and
    // when none is idle a new client gets 503.
    int maxConnections = 200;
    // Without a byte in either direction while a request is read or an
    // answer is sent, or between requests, the connection is closed.
    int idleTimeoutMs = 60000;
    // From the first byte of a request head until its blank line.
    int headTimeoutMs = 20000;
    // Request line and headers together, terminator excluded.
    int maxHeadBytes = 64 * 1024;
    // Read ahead at most this much while an answer is pending; beyond it
    // the socket is left unread, so the client's sends stall.
    qint64 readBufferBytes = 256 * 1024;
    // After an answer that closes the connection: how long unread input is
    // drained so that the close does not reset the answer away.
    int lingerMs = 2000;
};

namespace Http {
QByteArray reasonPhrase(int status);
QByteArray httpDate(const QDateTime& time);
// Decodes %XX and, like form-encoded query strings, '+' as a blank.
QByteArray percentDecode(const QByteArray& in, bool plusAsSpace);
QList<QPair<QString, QString>> parseQuery(const QByteArray& raw);
QByteArray contentTypeFor(const QString& fileName);

// Byte range of a "Range" header against a resource of the given size.
struct Range {
    enum Kind { None, Satisfiable, Unsatisfiable } kind = None;
    qint64 first = 0;
    qint64 last = 0; // inclusive
};
Range parseRange(const QByteArray& header, qint64 size);
} // namespace Http
