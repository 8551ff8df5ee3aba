/*
 * Routes each request of the reference server to the geolocation answer, the application modules,
 * the static file roots or the /_ref/ control requests. bodySink turns stacked hook prefixes into
 * request attributes and picks the body sink. respond depends on that having happened first,
 * because only bodySink calls applyHookPrefixes. respond then keeps the bounded request log,
 * honours the hang, close, status, badjson and delay attributes, and otherwise hands over to
 * route. Every service shares one RefContext: its config supplies run-time switches and its state
 * holds what the services remember.
 */
#include "refserver/RefServices.h"

#include "refserver/JsonWriter.h"
#include "refserver/RefContext.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cstdio>

namespace {

// Cap on the in-memory request log read by /_ref/requests; entries past it are removed from the
// front, so only the latest 2000 remain.
constexpr int kRequestLogSize = 2000;
// Body limit (1 MiB) given to MemorySink for every body that does not go to the multipart upload
// sink.
constexpr qint64 kSmallBody = 1024 * 1024;

// A reply that no JSON reader accepts and that holds none of the words
// ("true", "success") the clients look for.
const QByteArray kMalformedJson = "{\"status\":1,\"data\":{\"yzcode\":\"12";

// Plain-text 404 that names what was asked for, e.g. "/x" gives the body "/x not found\n".
HttpResponse notFound(const QString& what) {
    return HttpResponse::text(404, what.toUtf8() + " not found\n");
}

// Paths that only mean something with test hooks on. Without them these
// must not reach a route either ("/_hang/index.php" ends like the entry).
bool isHookPath(const QString& path) {
    // Requires "/" or the end after the word, so "/_hang" and "/_ref/state" count as hook paths
    // but "/_hangover" does not; unlike the prefix pattern in applyHookPrefixes, this one includes
    // "ref".
    static const QRegularExpression hook(QStringLiteral("^/_(hang|badjson|close|delay|status|ref)(/|$)"));
    return hook.match(path).hasMatch();
}

} // namespace

// Each sub-service holds the same context; the yaokong service seeds its users from config while
// it is built, so later config changes to users only take effect through /_ref/reset.
RefServices::RefServices(RefContext& context, bool logToStderr, bool testHooks)
    : m_ctx(context), m_yaokong(context), m_files(context), m_tables(context), m_log(logToStderr),
      m_testHooks(testHooks) {}

// Each loop pass peels one leading prefix. For "/_delay/300/_badjson/index.php", the first pass
// adds 300 to delayMs and leaves "/_badjson/index.php". The second sets badjson and leaves
// "/index.php". The third finds no match, so delays from several prefixes add up.
void RefServices::applyHookPrefixes(HttpRequest& r) const {
    if (!m_testHooks)
        return;
    // Prefixes may be stacked: /_delay/300/_badjson/index.php?...
    static const QRegularExpression hook(QStringLiteral("^/_(hang|badjson|close|delay|status)(?:/([0-9]+))?(/.*)?$"));
    for (;;) {
        const auto m = hook.match(r.path);
        if (!m.hasMatch())
            break;
        const QString kind = m.captured(1);
        const QString arg = m.captured(2);
        // A "/_delay" or "/_status" without a number stops the peeling, and the path is routed as
        // it stands.
        if ((kind == QLatin1String("delay") || kind == QLatin1String("status")) && arg.isEmpty())
            break;
        if (kind == QLatin1String("delay"))
            r.attributes.insert(QStringLiteral("delayMs"), r.attributes.value(QStringLiteral("delayMs")).toInt() + arg.toInt());
        else if (kind == QLatin1String("status"))
            r.attributes.insert(QStringLiteral("status"), arg.toInt());
        else
            r.attributes.insert(kind, true);
        // An empty remainder, as in "/_close", becomes "/" so that route always gets a path.
        r.path = m.captured(3).isEmpty() ? QStringLiteral("/") : m.captured(3);
    }
    // Control requests take none of the whole-server switches; respond answers /_ref/ before it
    // looks at any attribute.
    if (r.path.startsWith(QLatin1String("/_ref/")))
        return;
    // Whole-server switches, settable at run time through /_ref/set.
    if (m_ctx.config.flag(QStringLiteral("hooks/hang"), false))
        r.attributes.insert(QStringLiteral("hang"), true);
    if (m_ctx.config.flag(QStringLiteral("hooks/badjson"), false))
        r.attributes.insert(QStringLiteral("badjson"), true);
    // The configured delay is added to any prefix delay: "/_delay/300/..." with hooks/delayMs=200
    // waits 500 ms.
    const int delay = m_ctx.config.number(QStringLiteral("hooks/delayMs"), 0);
    if (delay > 0)
        r.attributes.insert(QStringLiteral("delayMs"), r.attributes.value(QStringLiteral("delayMs")).toInt() + delay);
}

// An upload is recognised by the path ending in index.php together with m=Diyapp and
// a=kvfileupload; the method is checked by the caller.
bool RefServices::isUpload(const HttpRequest& r) const {
    return r.path.endsWith(QLatin1String("index.php")) && r.queryValue(QStringLiteral("m")) == QLatin1String("Diyapp") &&
           r.queryValue(QStringLiteral("a")) == QLatin1String("kvfileupload");
}

// Returns no sink when the request has no body, so respond then gets a null body.
std::unique_ptr<BodySink> RefServices::bodySink(HttpRequest& r) {
    applyHookPrefixes(r);
    if (r.contentLength == 0)
        return nullptr;
    // A held upload is given the in-memory sink rather than the multipart one.
    if (isUpload(r) && r.method == "POST" && !r.attributes.contains(QStringLiteral("hang"))) {
        // Without a boundary in the content-type header, the upload falls through to the in-memory
        // sink like any other body.
        const QByteArray boundary = MultipartSink::boundaryFrom(r.header("content-type"));
        if (!boundary.isEmpty()) {
            // The upload directory is created on every upload before it is handed to the sink, so
            // a directory that was removed or never made is created again.
            QDir().mkpath(m_ctx.files.uploadDir());
            return std::unique_ptr<BodySink>(new MultipartSink(boundary, m_ctx.files.uploadDir()));
        }
    }
    return std::unique_ptr<BodySink>(new MemorySink(kSmallBody));
}

HttpResponse RefServices::respond(HttpRequest& r, BodySink* body) {
    if (!m_testHooks)
        return isHookPath(r.path) ? notFound(r.path) : route(r, body);
    // Only /_ref/requests reads this log, so it is kept only with hooks on.
    RefState::LoggedRequest entry;
    // The entry's status is not filled in here.
    entry.time = QDateTime::currentDateTime();
    entry.method = QString::fromLatin1(r.method);
    entry.target = QString::fromUtf8(r.target);
    // The raw Range header is stored, which is empty when the request has none.
    entry.range = QString::fromLatin1(r.header("range"));
    entry.contentLength = r.contentLength;
    m_ctx.state.requests.append(entry);
    while (m_ctx.state.requests.size() > kRequestLogSize)
        m_ctx.state.requests.removeFirst();

    // Control requests are logged like the rest but answered before any hook attribute is looked
    // at.
    if (r.path.startsWith(QLatin1String("/_ref/")))
        return control(r);
    HttpResponse resp;
    // The checks run in the order hang, close, status, so hang wins when prefixes are stacked,
    // e.g. "/_close/_hang/x" is held open.
    if (r.attributes.value(QStringLiteral("hang")).toBool()) {
        resp.hang = true;
        return resp;
    }
    if (r.attributes.value(QStringLiteral("close")).toBool()) {
        resp.dropConnection = true;
        return resp;
    }
    // A requested code outside 200..599 becomes 500: "/_status/404/x" gives 404 and
    // "/_status/42/x" gives 500. In both cases route is skipped, so no service sees the request.
    if (r.attributes.contains(QStringLiteral("status"))) {
        const int code = r.attributes.value(QStringLiteral("status")).toInt();
        resp = HttpResponse::text(code >= 200 && code <= 599 ? code : 500, "status requested by test hook\n");
    } else {
        resp = route(r, body);
    }
    // Only JSON replies are spoiled; text replies and files keep their bodies, and the status code
    // is never changed.
    if (r.attributes.value(QStringLiteral("badjson")).toBool() && resp.isJson)
        resp.body = kMalformedJson;
    // The delay applies to every reply that is neither held nor dropped, including forced status
    // replies.
    resp.delayMs = r.attributes.value(QStringLiteral("delayMs")).toInt();
    return resp;
}

// The order of the checks matters. Any path ending in "/json", even "/files/x/json", goes to
// geolocation. "/" goes to application only when it has an m parameter and otherwise gets the
// banner. A path such as "/x/index.php" with no query still reaches application, which answers
// with the JSON "unknown module" 404.
HttpResponse RefServices::route(HttpRequest& r, BodySink* body) {
    const QString& p = r.path;
    if (p == QLatin1String("/json") || p.endsWith(QLatin1String("/json")))
        return geolocation(r);
    if (p.endsWith(QLatin1String("/index.php")) || p == QLatin1String("/"))
        if (r.hasQuery(QStringLiteral("m")) || p != QLatin1String("/"))
            return application(r, body);
    // mid(7) removes "/files/", e.g. "/files/catalogue/a.ini" looks up "catalogue/a.ini"; mid(9)
    // below removes "/uploads/".
    if (p.startsWith(QLatin1String("/files/")))
        return staticFile(r, FileStore::Files, p.mid(7));
    if (p.startsWith(QLatin1String("/uploads/")))
        return staticFile(r, FileStore::Uploads, p.mid(9));
    if (p == QLatin1String("/"))
        return HttpResponse::text(200, "korvex-refserver\n");
    return notFound(p);
}

// Methods other than GET, HEAD and POST get 405 before any module is chosen. Diyapp actions other
// than the three file actions fall through to the table service.
HttpResponse RefServices::application(const HttpRequest& r, BodySink* body) {
    if (r.method != "GET" && r.method != "HEAD" && r.method != "POST")
        return HttpResponse::text(405, "method not allowed\n");
    const QString module = r.queryValue(QStringLiteral("m"));
    const QString action = r.queryValue(QStringLiteral("a"));
    if (module == QLatin1String("yaokong"))
        return m_yaokong.handle(r);
    if (module == QLatin1String("Diyapp")) {
        if (action == QLatin1String("kvfiledown"))
            return m_files.fileInfo(r);
        if (action == QLatin1String("getnewfile"))
            return m_files.newFiles(r);
        // The upload handler gets null when the body went to MemorySink or there was no body.
        if (action == QLatin1String("kvfileupload"))
            return m_files.upload(r, dynamic_cast<MultipartSink*>(body));
        return m_tables.handle(r);
    }
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), 0);
    o.set(QStringLiteral("msg"), "unknown module");
    return HttpResponse::json(o.toJson(), 404);
}

// Without geo/country, the country name is "China" only for the default code CN and is otherwise
// the code itself, e.g. geo/countryCode=US gives country "US". The ip and query fields are always
// the loopback address.
HttpResponse RefServices::geolocation(const HttpRequest&) {
    const QString code = m_ctx.config.value(QStringLiteral("geo/countryCode"), QStringLiteral("CN"));
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), "success");
    o.set(QStringLiteral("country"), m_ctx.config.value(QStringLiteral("geo/country"), code == QLatin1String("CN") ? QStringLiteral("China") : code));
    o.set(QStringLiteral("countryCode"), code);
    o.set(QStringLiteral("ip"), "127.0.0.1");
    o.set(QStringLiteral("query"), "127.0.0.1");
    return HttpResponse::json(o.toJson(false, false));
}

HttpResponse RefServices::staticFile(const HttpRequest& r, FileStore::Root root, const QString& relative) {
    if (r.method != "GET" && r.method != "HEAD")
        return HttpResponse::text(405, "method not allowed\n");
    const FileStore::Entry e = m_ctx.files.lookup(root, relative);
    if (!e.exists)
        return notFound(relative);
    HttpResponse resp;
    resp.setHeader("Content-Type", Http::contentTypeFor(e.relativePath));
    resp.setHeader("Accept-Ranges", "bytes");
    resp.setHeader("Last-Modified", Http::httpDate(e.modified));
    qint64 first = 0;
    qint64 length = e.size;
    const Http::Range range = Http::parseRange(r.header("range"), e.size);
    if (range.kind == Http::Range::Unsatisfiable) {
        HttpResponse bad = HttpResponse::text(416, "range not satisfiable\n");
        bad.setHeader("Content-Range", "bytes */" + QByteArray::number(e.size));
        return bad;
    }
    if (range.kind == Http::Range::Satisfiable) {
        resp.status = 206;
        first = range.first;
        length = range.last - range.first + 1;
        resp.setHeader("Content-Range", "bytes " + QByteArray::number(range.first) + '-' +
                                            QByteArray::number(range.last) + '/' + QByteArray::number(e.size));
    }
    // Rendered entries are sliced from their in-memory content. Other entries are described by
    // path, offset and length, and the sending is left to the server.
    if (e.rendered) {
        resp.body = e.content.mid(int(first), int(length));
    } else {
        resp.filePath = e.diskPath;
        resp.fileOffset = first;
        resp.fileLength = length;
    }
    return resp;
}

HttpResponse RefServices::control(const HttpRequest& r) {
    // mid(6) removes "/_ref/", leaving the control word.
    const QString what = r.path.mid(6);
    if (what == QLatin1String("state"))
        return HttpResponse::json(QJsonDocument(m_ctx.state.toJson()).toJson(QJsonDocument::Compact));
    if (what == QLatin1String("requests")) {
        QJsonArray list;
        for (const auto& q : m_ctx.state.requests) {
            QJsonObject o;
            o.insert(QStringLiteral("time"), q.time.toString(Qt::ISODateWithMs));
            o.insert(QStringLiteral("method"), q.method);
            o.insert(QStringLiteral("target"), q.target);
            o.insert(QStringLiteral("range"), q.range);
            // The 64-bit length is stored as a JSON number through double.
            o.insert(QStringLiteral("contentLength"), double(q.contentLength));
            list.append(o);
        }
        return HttpResponse::json(QJsonDocument(list).toJson(QJsonDocument::Compact));
    }
    // Each query pair becomes a config entry, e.g. "/_ref/set?hooks/delayMs=200". The hook
    // switches are read on every request, so they apply from the next request on.
    if (what == QLatin1String("set")) {
        for (const auto& q : r.query)
            m_ctx.config.set(q.first, q.second);
        return HttpResponse::json("{\"ok\":true}");
    }
    // Replacing the whole state also empties the request log, including this request's own entry,
    // before the users are seeded again from the current config.
    if (what == QLatin1String("reset")) {
        RefState fresh;
        m_ctx.state = fresh;
        m_yaokong.seedUsers();
        return HttpResponse::json("{\"ok\":true}");
    }
    return notFound(r.path);
}

// The caller passes status 0 for a connection held open and a negative status for one dropped by a
// hook. With hooks on, /_ref/ requests are never written to stderr, and with logging off nothing
// is.
void RefServices::logRequest(const HttpRequest& r, int status, qint64 bytes) {
    if ((m_testHooks && r.path.startsWith(QLatin1String("/_ref/"))) || !m_log)
        return;
    // The upload token is a secret of the deployment: keep it out of the log.
    QByteArray target = r.target;
    // Masks each filecontent value up to the next "&", e.g. "a=1&filecontent=xyz&b=2" is logged as
    // "a=1&filecontent=***&b=2".
    static const QRegularExpression token(QStringLiteral("(filecontent=)[^&]*"));
    target = QString::fromUtf8(target).replace(token, QStringLiteral("\\1***")).toUtf8();
    const QByteArray what = status == 0 ? QByteArray("held open (hook)")
                            : status < 0 ? QByteArray("closed (hook)")
                                         : QByteArray::number(status) + ", " + QByteArray::number(bytes) + " bytes";
    std::fprintf(stderr, "refserver: %s %s -> %s\n", r.method.constData(), target.constData(), what.constData());
    std::fflush(stderr);
}
