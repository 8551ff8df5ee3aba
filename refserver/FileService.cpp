/*
 * Answers the file-server requests. fileInfo and newFiles describe entries of the store's files
 * tree as JSON. upload moves a spooled multipart file part into the upload directory and appends a
 * record of it to the shared state. upload checks the method, token, target folder and extension
 * before touching the disk. It always answers through uploadReply, with status 1 on success and 0
 * otherwise.
 */
#include "refserver/FileService.h"

#include "refserver/BodySink.h"
#include "refserver/JsonWriter.h"
#include "refserver/RefContext.h"

#include <QDir>
#include <QFileInfo>

namespace {

HttpResponse uploadReply(int httpStatus, int status, const QString& text, const QString& filepath = QString()) {
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), status);
    o.set(QStringLiteral("msg"), text);
    if (!filepath.isEmpty())
        o.set(QStringLiteral("filepath"), filepath);
    return HttpResponse::json(o.toJson(), httpStatus);
}

// Keeps only the last path component, with backslashes treated as separators. Every character
// other than a letter, digit, '.', '-' or '_' becomes '_', leading dots are dropped, and an empty
// result becomes upload. ext is appended unless it already is the suffix, so 'C:\tmp\my file.BIN'
// with ext bin gives my_file.BIN.
QString safeFileName(const QString& clientName, const QString& ext) {
    QString base = QFileInfo(QString(clientName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    QString out;
    for (const QChar c : base) {
        if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += c;
        else
            out += QLatin1Char('_');
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    if (out.isEmpty())
        out = QStringLiteral("upload");
    if (!ext.isEmpty() && QFileInfo(out).suffix().compare(ext, Qt::CaseInsensitive) != 0)
        out += QLatin1Char('.') + ext;
    return out;
}

} // namespace

FileService::FileService(RefContext& context) : m_ctx(context) {}

HttpResponse FileService::fileInfo(const HttpRequest& r) {
    QString path = r.queryValue(QStringLiteral("filepath")).trimmed();
    // Accept the server's absolute form too; the client strips this prefix itself.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.startsWith(QLatin1String("home/tolvane/")))
        path = path.mid(13);
    // A leading files/ is dropped too, matching the filepath form that newFiles produces.
    if (path.startsWith(QLatin1String("files/")))
        path = path.mid(6);
    const FileStore::Entry e = m_ctx.files.lookup(FileStore::Files, path);
    JsonWriter o = JsonWriter::object();
    // A missing file still gets an HTTP 200 answer; the client learns of it from success being
    // false.
    if (!e.exists) {
        o.set(QStringLiteral("success"), false);
        o.set(QStringLiteral("msg"), "file not found");
        return HttpResponse::json(o.toJson());
    }
    // Order matters: the client takes the first three members (time stamp,
    // size, address) and needs "true" before the "msg" member.
    o.set(QStringLiteral("filetime"), e.modified.toString(stampFormat()));
    o.set(QStringLiteral("filesize"), QString::number(e.size));
    o.set(QStringLiteral("url"), m_ctx.files.urlFor(FileStore::Files, e.relativePath));
    o.set(QStringLiteral("md5"), m_ctx.files.md5(e));
    o.set(QStringLiteral("success"), true);
    o.set(QStringLiteral("msg"), "ok");
    return HttpResponse::json(o.toJson());
}

HttpResponse FileService::newFiles(const HttpRequest&) {
    JsonWriter list = JsonWriter::array();
    // Names that lookup refuses, such as spool files or links leading out of the tree, are left
    // out of the list.
    for (const QString& rel : m_ctx.files.allFiles()) {
        const FileStore::Entry e = m_ctx.files.lookup(FileStore::Files, rel);
        if (!e.exists)
            continue;
        JsonWriter item = JsonWriter::object();
        item.set(QStringLiteral("filepath"), QStringLiteral("files/") + rel);
        item.set(QStringLiteral("filetime"), e.modified.toString(stampFormat()));
        item.set(QStringLiteral("md5"), m_ctx.files.md5(e));
        item.set(QStringLiteral("url"), m_ctx.files.urlFor(FileStore::Files, rel));
        list.append(item);
    }
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("list"), list);
    o.set(QStringLiteral("msg"), "success");
    return HttpResponse::json(o.toJson());
}

HttpResponse FileService::upload(const HttpRequest& r, MultipartSink* body) {
    if (r.method != "POST")
        return uploadReply(405, 0, QStringLiteral("upload needs POST with a multipart form"));
    const QString expected = m_ctx.config.value(QStringLiteral("upload/token"));
    // An empty configured token turns uploads off completely, so no filecontent value can ever
    // match it.
    if (expected.isEmpty() || r.queryValue(QStringLiteral("filecontent")) != expected)
        return uploadReply(403, 0, QStringLiteral("invalid upload token"));
    QString dir;
    if (!FileStore::cleanRelative(r.queryValue(QStringLiteral("uploadpath")), &dir))
        return uploadReply(400, 0, QStringLiteral("invalid uploadpath"));
    // A null body means no usable multipart body reached this call.
    if (!body)
        return uploadReply(400, 0, QStringLiteral("body is not a complete multipart/form-data form"));
    int index = -1;
    // When several parts are named file, the last spooled one is used.
    for (int i = 0; i < body->parts().size(); ++i)
        if (body->parts()[i].name == QLatin1String("file") && !body->parts()[i].spoolPath.isEmpty())
            index = i;
    if (index < 0)
        return uploadReply(400, 0, QStringLiteral("no file part named \"file\""));
    const MultipartSink::Part& part = body->parts()[index];

    QString ext = r.queryValue(QStringLiteral("ext"));
    if (ext.contains(QLatin1Char('/')) || ext.contains(QLatin1Char('\\')) || ext.contains(QLatin1String("..")))
        return uploadReply(400, 0, QStringLiteral("invalid ext"));
    const QDir target(QDir(m_ctx.files.uploadDir()).filePath(dir));
    if (!QDir().mkpath(target.absolutePath()))
        return uploadReply(500, 0, QStringLiteral("cannot create upload folder"));
    const QString name = safeFileName(part.fileName, ext);
    QString finalName = name;
    // A taken name gets -2, -3 and so on placed before its complete suffix. Example: with
    // report.tar.gz taken, the next tries are report-2.tar.gz, then report-3.tar.gz.
    for (int n = 2; QFileInfo::exists(target.filePath(finalName)); ++n) {
        const QFileInfo fi(name);
        const QString suffix = fi.completeSuffix();
        finalName = fi.baseName() + QLatin1Char('-') + QString::number(n) +
                    (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    }
    // The size is copied before claim changes the part.
    const qint64 size = part.size;
    if (!body->claim(index, target.filePath(finalName)))
        return uploadReply(500, 0, QStringLiteral("cannot store upload"));
    const QString rel = dir.isEmpty() ? finalName : dir + QLatin1Char('/') + finalName;
    const QString url = m_ctx.files.urlFor(FileStore::Uploads, rel);
    RefState::Upload u;
    u.uploadPath = dir;
    u.fileName = finalName;
    u.ext = ext;
    u.size = size;
    u.url = url;
    m_ctx.state.uploads.append(u);
    return uploadReply(200, 1, QStringLiteral("success"), url);
}
