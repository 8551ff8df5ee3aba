/*
 * Supplies the parsing and formatting that connections and handlers share. Lookups on HttpRequest
 * scan their lists in order and return the first match, or an empty value when none matches. The
 * Http functions decode URL text, name content types and statuses, format dates and turn a Range
 * header into inclusive byte bounds. Nothing here keeps state; each function works only on its
 * arguments.
 */
#include "refserver/HttpTypes.h"

#include <QFileInfo>
#include <QLocale>

QByteArray HttpRequest::header(const QByteArray& lowerName) const {
    for (const auto& h : headers)
        if (h.first == lowerName)
            return h.second;
    return QByteArray();
}

bool HttpRequest::hasQuery(const QString& key) const {
    for (const auto& q : query)
        if (q.first == key)
            return true;
    return false;
}

QString HttpRequest::queryValue(const QString& key) const {
    for (const auto& q : query)
        if (q.first == key)
            return q.second;
    return QString();
}

bool HttpRequest::wantsClose() const {
    // HTTP/1.0 closes unless the client asked for keep-alive; other versions stay open unless
    // close is named. Both checks are substring matches on the lower-cased header, so "Keep-Alive"
    // on 1.0 keeps the connection.
    const QByteArray c = header("connection").toLower();
    if (version == "HTTP/1.0")
        return !c.contains("keep-alive");
    return c.contains("close");
}

// Names match without regard to case and the first match is replaced in place, so the header keeps
// its position; setting "content-type" after text() overwrites that Content-Type instead of adding
// a second one.
void HttpResponse::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

HttpResponse HttpResponse::text(int status, const QByteArray& text) {
    HttpResponse r;
    r.status = status;
    r.body = text;
    r.setHeader("Content-Type", "text/plain; charset=utf-8");
    return r;
}

HttpResponse HttpResponse::json(const QByteArray& jsonText, int status) {
    HttpResponse r;
    r.status = status;
    r.body = jsonText;
    r.isJson = true;
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    return r;
}

namespace Http {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // Any status not listed gets this generic phrase, so the status line always has a reason text.
    default: return "Status";
    }
}

QByteArray httpDate(const QDateTime& time) {
    // The C locale keeps day and month names in English whatever the system locale is, as the HTTP
    // date format needs.
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray percentDecode(const QByteArray& in, bool plusAsSpace) {
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // A '%' needs two following characters; with fewer, or with a non-hex digit, it is copied
        // as it stands, e.g. "%4G" stays "%4G" while "%41" becomes "A".
        if (c == '%' && i + 2 < in.size()) {
            const int hi = hexValue(in.at(i + 1));
            const int lo = hexValue(in.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(plusAsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

QList<QPair<QString, QString>> parseQuery(const QByteArray& raw) {
    QList<QPair<QString, QString>> out;
    for (const QByteArray& item : raw.split('&')) {
        if (item.isEmpty())
            continue;
        // Split at the first '=' only: "where=Date=2024.05.01" keeps its value whole.
        const int eq = item.indexOf('=');
        // A key without '=' gets an empty value, so "a&b=1" yields (a, "") and (b, "1"); empty
        // items from "&&" are skipped and repeated keys are all kept.
        const QByteArray k = eq < 0 ? item : item.left(eq);
        const QByteArray v = eq < 0 ? QByteArray() : item.mid(eq + 1);
        out.append({QString::fromUtf8(percentDecode(k, true)), QString::fromUtf8(percentDecode(v, true))});
    }
    return out;
}

QByteArray contentTypeFor(const QString& fileName) {
    const QString s = QFileInfo(fileName).suffix().toLower();
    if (s == QLatin1String("png"))
        return "image/png";
    if (s == QLatin1String("gif"))
        return "image/gif";
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg"))
        return "image/jpeg";
    if (s == QLatin1String("pdf"))
        return "application/pdf";
    if (s == QLatin1String("mp4"))
        return "video/mp4";
    if (s == QLatin1String("csv"))
        return "text/csv";
    if (s == QLatin1String("ini") || s == QLatin1String("txt"))
        return "text/plain";
    if (s == QLatin1String("json"))
        return "application/json";
    return "application/octet-stream";
}

Range parseRange(const QByteArray& header, qint64 size) {
    Range r;
    QByteArray h = header.trimmed();
    // The unit is case-insensitive: clients send both "bytes=" and "Bytes=".
    if (!h.toLower().startsWith("bytes="))
        return r;
    h = h.mid(6).trimmed();
    if (h.contains(','))
        return r; // several ranges: serve the whole entity instead
    const int dash = h.indexOf('-');
    if (dash < 0)
        return r;
    const QByteArray a = h.left(dash).trimmed();
    const QByteArray b = h.mid(dash + 1).trimmed();
    bool okA = false, okB = false;
    if (a.isEmpty()) {
        // Suffix range: the last n bytes.
        const qint64 n = b.toLongLong(&okB);
        if (!okB || n < 0)
            return r;
        // A zero-length suffix or an empty resource cannot be served; otherwise a suffix longer
        // than the resource starts at byte 0, e.g. "bytes=-500" against 300 bytes gives 0..299 and
        // against 1000 bytes gives 500..999.
        if (n == 0 || size == 0) {
            r.kind = Range::Unsatisfiable;
            return r;
        }
        r.kind = Range::Satisfiable;
        r.first = qMax<qint64>(0, size - n);
        r.last = size - 1;
        return r;
    }
    const qint64 first = a.toLongLong(&okA);
    // A negative or unparsable start leaves the kind None, so the whole entity is served.
    if (!okA || first < 0)
        return r;
    qint64 last = size - 1;
    if (!b.isEmpty()) {
        last = b.toLongLong(&okB);
        if (!okB || last < first)
            return r; // syntactically invalid: ignored
    }
    // A start at or past the end is unsatisfiable, e.g. "bytes=1000-" with size 1000, whereas
    // "bytes=900-2000" with size 1000 gives 900..999 after clamping.
    if (first >= size) {
        r.kind = Range::Unsatisfiable;
        return r;
    }
    r.kind = Range::Satisfiable;
    r.first = first;
    r.last = qMin(last, size - 1); // a last byte past the end is clamped
    return r;
}

} // namespace Http
