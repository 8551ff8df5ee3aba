// Keeps the reference services honest: HEAD and ranges, the upload token,
// streaming of large files, the reply shapes clients cut apart, the test
// hooks, the sample data set, a clean stop on signals, and what a hostile
// client can do to the server (malformed heads, floods, idle sockets, links
// out of the data set).
#include "refserver/RefServerProcess.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <signal.h>

using TestSupport::writeFile;

namespace {

// What fetch collects from one QNetworkReply; status stays 0 when the reply carried no HTTP
// status.
struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names
};

// Same size and seed always give the same bytes, so tests can rebuild what was written to disk;
// only the low byte of each 32-bit value is kept.
QByteArray patternBytes(int size, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

// The cut-and-split that the client applies to the file-information reply.
QStringList clientFileInfoFields(QString text) {
    // Everything from the msg member on is dropped, so the wanted fields must come before it.
    const int cut = text.indexOf(QStringLiteral(",\"msg"));
    if (cut >= 0)
        text = text.left(cut);
    for (const char* c : {"{", "}", "[", "]", "/"})
        text.remove(QLatin1String(c));
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text.remove(QLatin1Char('"'));
    QStringList out;
    // A reply without "true" anywhere is a failure and gives an empty list.
    if (!text.contains(QLatin1String("true")))
        return out;
    const QStringList fields = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < fields.size() && i < 3; ++i)
        out << fields[i].mid(fields[i].indexOf(QLatin1Char(':')) + 1);
    return out;
}

// What a raw client saw: the first answer's status (0: none), every byte
// received, and whether the server closed the connection.
struct RawReply {
    int status = 0;
    QByteArray bytes;
    bool closed = false;
};

// True once the head's empty line has arrived and the bytes after it reach the Content-Length; a
// head without Content-Length counts as complete at once. mid(15) skips the 15 characters of
// "content-length:", and trimmed removes the CR.
bool answerComplete(const QByteArray& bytes) {
    const int end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    qint64 length = 0;
    for (const QByteArray& line : bytes.left(end).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    return bytes.size() >= end + 4 + length;
}

// Reads until the first answer is complete (when untilClosed is false), the
// server closes, or waitMs pass.
RawReply readReply(QTcpSocket& socket, int waitMs, bool untilClosed) {
    RawReply r;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs && socket.state() == QAbstractSocket::ConnectedState) {
        if (!untilClosed && answerComplete(r.bytes))
            break;
        // Waits at most for the time left, never less than 1 ms.
        socket.waitForReadyRead(int(qMax<qint64>(1, waitMs - t.elapsed())));
        r.bytes += socket.readAll();
    }
    // Catches bytes that arrived together with the close.
    r.bytes += socket.readAll();
    r.closed = socket.state() != QAbstractSocket::ConnectedState;
    // mid(9, 3) is the status code after "HTTP/1.1 "; any other start leaves status 0.
    if (r.bytes.startsWith("HTTP/1.1 "))
        r.status = r.bytes.mid(9, 3).toInt();
    return r;
}

// Sends the pieces one by one (each pushed out before the next) and reads the answer.
RawReply exchange(quint16 port, const QList<QByteArray>& pieces, int waitMs = 5000) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A failed connect yields a default RawReply: status 0, no bytes, not closed.
    if (!socket.waitForConnected(5000))
        return RawReply();
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        // Each piece is drained from the write buffer before the next is written.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        if (pieces.size() > 1)
            QTest::qWait(2);
    }
    return readReply(socket, waitMs, false);
}

// Reads the VmHWM line, the peak resident size in KiB, from a Linux process status file; -1 when
// the file can't be opened or lacks that line.
qint64 peakRssKiB(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

// Most cases use m_server, started in initTestCase on a data set built in m_tmp; cases that need
// other options, the built-in sample data or a fresh state start their own RefServerProcess.
class TestRefServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void headReportsLengthAndTime_data();
    void headReportsLengthAndTime();
    void rangeRequests_data();
    void rangeRequests();
    void uploadChecksToken_data();
    void uploadChecksToken();
    void largeFileIsStreamed();
    void fileInfoReplySurvivesClientParsing_data();
    void fileInfoReplySurvivesClientParsing();
    void tableServiceReplyShape();
    void geolocationCountryIsConfigurable();
    void hangHookNeverAnswers();
    void badJsonHook();
    void loginListsCataloguesWithTheirMd5();
    void sampleCatalogueLinksResolve();
    void stopsCleanlyOnSignal_data();
    void stopsCleanlyOnSignal();
    void malformedRequestsGetAnAnswer_data();
    void malformedRequestsGetAnAnswer();
    void linksOutOfTheDataSetAreNotServed_data();
    void linksOutOfTheDataSetAreNotServed();
    void hooksNeedTheSwitch_data();
    void hooksNeedTheSwitch();
    void floodWhileAnswerPendingStaysBounded();
    void quietConnectionsAreClosed_data();
    void quietConnectionsAreClosed();
    void answerNobodyTakesIsDropped();
    void connectionLimit_data();
    void connectionLimit();

private:
    Reply fetch(const QByteArray& method, const QString& url,
                const QList<QPair<QByteArray, QByteArray>>& headers = {},
                QHttpMultiPart* multipart = nullptr);
    // Joins a path to the shared server's base address, which ends in a slash.
    QString url(const QString& path) const { return m_server.baseUrl() + path; }

    QTemporaryDir m_tmp;
    // Root of the data set built in initTestCase.
    QString m_data;
    // Passed to m_server as --upload-dir.
    QString m_uploads;
    // The 1000 bytes of pattern.bin, for comparing downloads.
    QByteArray m_pattern;
    RefServerProcess m_server;
    QNetworkAccessManager m_nam;
};

// Sends one request and runs a local event loop until it finishes or 15 s pass. A multipart form
// always goes out as POST whatever method says, HEAD and GET use their own calls, and any other
// method goes through sendCustomRequest. The caller keeps the form and deletes it after fetch
// returns.
Reply TestRefServer::fetch(const QByteArray& method, const QString& address,
                           const QList<QPair<QByteArray, QByteArray>>& headers, QHttpMultiPart* multipart) {
    QNetworkRequest req{QUrl(address)};
    for (const auto& h : headers)
        req.setRawHeader(h.first, h.second);
    QNetworkReply* reply = multipart            ? m_nam.post(req, multipart)
                           : method == "HEAD"   ? m_nam.head(req)
                           : method == "GET"    ? m_nam.get(req)
                                                : m_nam.sendCustomRequest(req, method);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(15000);
    loop.exec();
    Reply r;
    // A reply still running when the timer fires is aborted and reported as TimeoutError, whatever
    // error the abort itself sets.
    if (!reply->isFinished()) {
        reply->abort();
        r.error = QNetworkReply::TimeoutError;
    } else {
        r.error = reply->error();
    }
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed, so its body is read only while it is still open.
    if (reply->isOpen())
        r.body = reply->readAll();
    for (const auto& h : reply->rawHeaderPairs())
        r.headers.insert(h.first.toLower(), h.second);
    reply->deleteLater();
    return r;
}

// Builds the data set in a temporary directory: a 1000-byte pattern file, a catalogue whose @BASE@
// placeholder the server fills in, three symbolic links, a refserver.ini with upload token,
// country code and model names, and a sparse 64 MiB file. It then starts m_server on it with an
// upload directory.
void TestRefServer::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_data = m_tmp.filePath(QStringLiteral("data"));
    m_uploads = m_tmp.filePath(QStringLiteral("uploads"));
    m_pattern = patternBytes(1000, 7);
    QVERIFY(writeFile(m_data + QStringLiteral("/files/bin/pattern.bin"), m_pattern));
    QVERIFY(writeFile(m_data + QStringLiteral("/files/cat/Sample.ini"),
                      "[a]\nurl=@BASE@files/bin/pattern.bin\n"));
    // Links: one to a file outside the data set, one to a folder outside it,
    // one to a file inside it.
    QVERIFY(writeFile(m_tmp.filePath(QStringLiteral("outside/secret.txt")), "outside secret\n"));
    QVERIFY(QFile::link(m_tmp.filePath(QStringLiteral("outside/secret.txt")),
                        m_data + QStringLiteral("/files/bin/secret.txt")));
    QVERIFY(QFile::link(m_tmp.filePath(QStringLiteral("outside")), m_data + QStringLiteral("/files/elsewhere")));
    // The target is relative, so it resolves next to the link inside bin.
    QVERIFY(QFile::link(QStringLiteral("pattern.bin"), m_data + QStringLiteral("/files/bin/alias.bin")));
    QVERIFY(writeFile(m_data + QStringLiteral("/refserver.ini"),
                      "[upload]\ntoken=tok-3141\n[geo]\ncountryCode=DE\n[models]\nnames=\"KX-8,KX-12\"\n"));
    // 64 MiB, mostly a hole, with distinct bytes near both ends and the middle.
    QFile big(m_data + QStringLiteral("/files/big/large.bin"));
    QVERIFY(QDir().mkpath(QFileInfo(big).absolutePath()));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The full length is set first; the writes then land at 0, at 32 MiB plus 17 (off any block
    // boundary) and 4096 bytes before the end, each block seeded with its own offset.
    QVERIFY(big.resize(64LL * 1024 * 1024));
    for (qint64 at : {qint64(0), qint64(32) * 1024 * 1024 + 17, qint64(64) * 1024 * 1024 - 4096}) {
        QVERIFY(big.seek(at));
        QVERIFY(big.write(patternBytes(4096, quint32(at))) == 4096);
    }
    big.close();
    QVERIFY2(m_server.start(m_data, {QStringLiteral("--upload-dir"), m_uploads}),
             qPrintable(m_server.errorText()));
}

// The catalogue's served bytes differ from the file on disk because @BASE@ is replaced, so its
// Content-Length must match the rendered body, not the file.
void TestRefServer::headReportsLengthAndTime_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("diskFile");
    QTest::newRow("binary file") << "files/bin/pattern.bin"
                                 << "files/bin/pattern.bin";
    QTest::newRow("catalogue rendered with base address") << "files/cat/Sample.ini"
                                                          << "files/cat/Sample.ini";
}

// HEAD must send no body but the same Content-Length a GET delivers, announce byte ranges, and
// give a Last-Modified that matches the disk file's time to the second.
void TestRefServer::headReportsLengthAndTime() {
    QFETCH(QString, path);
    QFETCH(QString, diskFile);
    const Reply head = fetch("HEAD", url(path));
    QCOMPARE(head.status, 200);
    QVERIFY(head.body.isEmpty());
    QCOMPARE(head.headers.value("accept-ranges"), QByteArray("bytes"));
    const Reply get = fetch("GET", url(path));
    QCOMPARE(get.status, 200);
    QCOMPARE(head.headers.value("content-length").toLongLong(), qint64(get.body.size()));
    QVERIFY(!get.body.contains("@BASE@"));
    // QLocale::c() parses the English day and month names whatever the system locale.
    const QDateTime lastModified =
        QLocale::c().toDateTime(QString::fromLatin1(head.headers.value("last-modified")),
                                QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    QVERIFY(lastModified.isValid());
    const QDateTime onDisk = QFileInfo(m_data + QLatin1Char('/') + diskFile).lastModified().toUTC();
    // The parsed time carries no zone, so it is rebuilt as UTC before its epoch seconds are
    // compared with the file time.
    QCOMPARE(QDateTime(lastModified.date(), lastModified.time(), Qt::UTC).toSecsSinceEpoch(),
             onDisk.toSecsSinceEpoch());
}

// Against the 1000-byte pattern file: expected status, the slice as first and last offset (-1: no
// body check), and Content-Range (empty: header absent).
void TestRefServer::rangeRequests_data() {
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QByteArray>("contentRange");
    // The unit matches without regard to case.
    QTest::newRow("first segment, capitalised unit")
        << QByteArray("Bytes=0-250") << 206 << 0 << 250 << QByteArray("bytes 0-250/1000");
    QTest::newRow("overlapping middle segment")
        << QByteArray("Bytes=249-500") << 206 << 249 << 500 << QByteArray("bytes 249-500/1000");
    // 1000 is past the last offset 999, so the end is clamped and the slice is 251 bytes.
    QTest::newRow("last byte past the end is clamped")
        << QByteArray("Bytes=749-1000") << 206 << 749 << 999 << QByteArray("bytes 749-999/1000");
    QTest::newRow("open end") << QByteArray("bytes=990-") << 206 << 990 << 999
                              << QByteArray("bytes 990-999/1000");
    // A suffix of 5 means the last five bytes, offsets 995 to 999.
    QTest::newRow("suffix") << QByteArray("bytes=-5") << 206 << 995 << 999
                            << QByteArray("bytes 995-999/1000");
    // A start at or past the length gets 416 with the total in Content-Range.
    QTest::newRow("start beyond the end")
        << QByteArray("bytes=1000-1200") << 416 << -1 << -1 << QByteArray("bytes */1000");
    // An unknown unit is served as the whole file with 200 and no Content-Range.
    QTest::newRow("unknown unit is ignored") << QByteArray("items=0-5") << 200 << 0 << 999 << QByteArray();
}

void TestRefServer::rangeRequests() {
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QByteArray, contentRange);
    const Reply r = fetch("GET", url(QStringLiteral("files/bin/pattern.bin")), {{"Range", range}});
    QCOMPARE(r.status, status);
    QCOMPARE(r.headers.value("content-range"), contentRange);
    // For 249-500 this is mid(249, 252).
    if (first >= 0)
        QCOMPARE(r.body, m_pattern.mid(first, last - first + 1));
}

// Only the token configured in refserver.ini is accepted; a wrong or empty one gets 403.
void TestRefServer::uploadChecksToken_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("configured token") << "tok-3141" << true;
    QTest::newRow("wrong token") << "tok-2718" << false;
    QTest::newRow("empty token") << "" << false;
}

void TestRefServer::uploadChecksToken() {
    QFETCH(QString, token);
    QFETCH(bool, accepted);
    // Each row uploads into its own folder named after its data tag with blanks removed, e.g.
    // THconfiguredtoken, so a rejected row can check that its folder was never created.
    const QString folder =
        QStringLiteral("6Feedback/attachment/TH%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' '));
    // Larger than one socket read, so the form is parsed across chunks.
    const QByteArray content = patternBytes(300 * 1024, 99);
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"report.final.PDF\""));
    part.setBody(content);
    form->append(part);
    // The token travels as the filecontent query value and the target folder, with a trailing
    // slash, as uploadpath.
    const Reply r = fetch(
        "POST",
        url(QStringLiteral(
                "index.php?g=App&m=Diyapp&a=kvfileupload&userid=1&ext=PDF&uploadpath=%1/&filecontent=%2")
                .arg(folder, token)),
        {}, form);
    // The form is only deleted after fetch has returned.
    delete form;
    const QJsonObject reply = QJsonDocument::fromJson(r.body).object();
    const QString filepath = reply.value(QStringLiteral("filepath")).toString();
    const QDir stored(m_uploads + QLatin1Char('/') + folder);
    if (accepted) {
        QCOMPARE(r.status, 200);
        // The returned filepath is an address on this server that keeps the upload's extension,
        // and fetching it must return the uploaded bytes.
        QVERIFY(filepath.startsWith(m_server.baseUrl()));
        QVERIFY(filepath.endsWith(QLatin1String(".PDF")));
        const Reply back = fetch("GET", filepath);
        QCOMPARE(back.status, 200);
        QCOMPARE(back.body, content);
        // Exactly one file is stored in the row's folder.
        QCOMPARE(stored.entryList(QDir::Files).size(), 1);
    } else {
        QCOMPARE(r.status, 403);
        QVERIFY(filepath.isEmpty());
        QVERIFY(!stored.exists());
    }
    // Nothing of the rejected or accepted form is left half-written.
    QCOMPARE(QDir(m_uploads).entryList({QStringLiteral(".spool-*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

// Hashes the 64 MiB download chunk by chunk so the test never holds it whole, then checks its
// length, its MD5 against the disk file, and that the server's peak resident memory grew by less
// than 24 MiB.
void TestRefServer::largeFileIsStreamed() {
    const qint64 before = peakRssKiB(m_server.pid());
    if (before < 0)
        QSKIP("no /proc/<pid>/status on this system");
    QFile big(m_data + QStringLiteral("/files/big/large.bin"));
    QVERIFY(big.open(QIODevice::ReadOnly));
    QCryptographicHash expected(QCryptographicHash::Md5);
    // addData with a device reads the open file to its end.
    QVERIFY(expected.addData(&big));

    QNetworkReply* reply = m_nam.get(QNetworkRequest(QUrl(url(QStringLiteral("files/big/large.bin")))));
    QCryptographicHash got(QCryptographicHash::Md5);
    qint64 received = 0;
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        got.addData(chunk);
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // After 60 s the loop quits anyway, and the isFinished check below fails.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(reply->isFinished());
    // Bytes that arrived after the last handled readyRead.
    const QByteArray rest = reply->readAll();
    received += rest.size();
    got.addData(rest);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
    QCOMPARE(received, qint64(64) * 1024 * 1024);
    QCOMPARE(got.result().toHex(), expected.result().toHex());
    // VmHWM is a peak, so the growth covers the highest point reached during the download.
    const qint64 growthKiB = peakRssKiB(m_server.pid()) - before;
    QVERIFY2(growthKiB < 24 * 1024,
             qPrintable(QStringLiteral("server peak memory grew by %1 KiB").arg(growthKiB)));
}

// The path is given relative to the data set or as an absolute server path ending in that relative
// part; a missing file must give a reply the client reads as empty.
void TestRefServer::fileInfoReplySurvivesClientParsing_data() {
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<bool>("found");
    QTest::newRow("relative path") << "files/bin/pattern.bin" << true;
    QTest::newRow("absolute server path") << "/home/tolvane/files/bin/pattern.bin" << true;
    QTest::newRow("missing file") << "files/bin/absent.bin" << false;
}

// Field 0 must be the file's local modification time in yyyy-MM-dd hh:mm:ss form, and field 2 a
// download address that returns the pattern file.
void TestRefServer::fileInfoReplySurvivesClientParsing() {
    QFETCH(QString, serverPath);
    QFETCH(bool, found);
    const Reply r =
        fetch("GET", url(QStringLiteral("index.php?g=App&m=Diyapp&a=kvfiledown&filepath=") + serverPath));
    // Even a missing file gets status 200; the failure is in the body.
    QCOMPARE(r.status, 200);
    const QStringList fields = clientFileInfoFields(QString::fromUtf8(r.body));
    if (!found) {
        QCOMPARE(fields, QStringList());
        return;
    }
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields[0], QFileInfo(m_data + QStringLiteral("/files/bin/pattern.bin"))
                            .lastModified()
                            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    QCOMPARE(fields[2], url(QStringLiteral("files/bin/pattern.bin")));
    QCOMPARE(fetch("GET", fields[2]).body, m_pattern);
}

// A day no row uses starts empty; insert and modify must report success, and the query replies
// must match byte for byte. A modify that matches no row, or a query on an unknown table, must not
// report success.
void TestRefServer::tableServiceReplyShape() {
    const QString base = QStringLiteral("index.php?g=App&m=Diyapp&a=");
    const QString day = QStringLiteral("2031.07.04");
    QCOMPARE(
        fetch("GET", url(base + QStringLiteral("queryTable&tablename=CodeProduct&where=Date=") + day)).body,
        QByteArray("{\"list\":[],\"msg\":\"success\"}"));
    QVERIFY(
        fetch("GET",
              url(base + QStringLiteral("insertTable&tablename=CodeProduct&ID=U1&Code=000001&Date=") + day))
            .body.contains("success"));
    QVERIFY(fetch("GET",
                  url(base +
                      QStringLiteral("modyTable&tablename=CodeProduct&where=Date=%1&Code=000002").arg(day)))
                .body.contains("success"));
    // Members in insertion order: the client takes the second value as the code.
    QCOMPARE(
        fetch("GET", url(base + QStringLiteral("queryTable&tablename=CodeProduct&where=Date=") + day)).body,
        QByteArray(
            "{\"list\":[{\"ID\":\"U1\",\"Code\":\"000002\",\"Date\":\"2031.07.04\"}],\"msg\":\"success\"}"));
    QVERIFY(!fetch("GET",
                   url(base + QStringLiteral("modyTable&tablename=CodeProduct&where=Date=1999.01.01&Code=9")))
                 .body.contains("success"));
    QVERIFY(!fetch("GET", url(base + QStringLiteral("queryTable&tablename=NoSuchTable")))
                 .body.contains("success"));
}

// The json endpoint reports the country from refserver.ini until the _ref/set hook changes it;
// m_server keeps the new value for the cases after this one.
void TestRefServer::geolocationCountryIsConfigurable() {
    QCOMPARE(QJsonDocument::fromJson(fetch("GET", url(QStringLiteral("json"))).body)
                 .object()
                 .value(QStringLiteral("countryCode"))
                 .toString(),
             QStringLiteral("DE"));
    QCOMPARE(fetch("GET", url(QStringLiteral("_ref/set?geo/countryCode=CN"))).status, 200);
    QCOMPARE(QJsonDocument::fromJson(fetch("GET", url(QStringLiteral("json"))).body)
                 .object()
                 .value(QStringLiteral("countryCode"))
                 .toString(),
             QStringLiteral("CN"));
}

// Sent by hand so the test can see that no byte comes back within 1.5 s while the connection stays
// open.
void TestRefServer::hangHookNeverAnswers() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(
        "GET /_hang/index.php?g=App&m=yaokong&a=getlist_xinghao&lang=zh HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(socket.waitForBytesWritten(5000));
    QVERIFY(!socket.waitForReadyRead(1500));
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    // The server keeps serving others meanwhile.
    QCOMPARE(fetch("GET", url(QStringLiteral("files/bin/pattern.bin"))).body, m_pattern);
}

// The normal call gives valid JSON with a two-entry list; with the _badjson/ prefix the same call
// still gets 200, but a body that fails to parse.
void TestRefServer::badJsonHook() {
    const QString call = QStringLiteral("index.php?g=App&m=yaokong&a=getlist_xinghao&lang=zh");
    QJsonParseError error;
    const QJsonDocument good = QJsonDocument::fromJson(fetch("GET", url(call)).body, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(good.object().value(QStringLiteral("list")).toArray().size(), 2);
    const Reply bad = fetch("GET", url(QStringLiteral("_badjson/") + call));
    QCOMPARE(bad.status, 200);
    QJsonDocument::fromJson(bad.body, &error);
    QVERIFY(error.error != QJsonParseError::NoError);
}

// On the built-in sample data: request a code for a user, fail to log in with a wrong code, log in
// with the right one, then download every listed catalogue and compare its MD5 with the one the
// login reply gave.
void TestRefServer::loginListsCataloguesWithTheirMd5() {
    RefServerProcess sample;
    QVERIFY2(sample.start(), qPrintable(sample.errorText()));
    const QString base = sample.baseUrl() + QStringLiteral("index.php?g=App&m=yaokong&a=");
    const QString code =
        QJsonDocument::fromJson(
            fetch("GET", base + QStringLiteral("getYanZhengCode&username=13912345678&lang=zh")).body)
            .object()
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("yzcode"))
            .toString();
    QVERIFY(!code.isEmpty());
    const QJsonObject wrong =
        QJsonDocument::fromJson(
            fetch("GET",
                  base + QStringLiteral("login&username=13912345678&yzm=x%1&nologin=1&lang=zh").arg(code))
                .body)
            .object();
    QCOMPARE(wrong.value(QStringLiteral("status")).toInt(), 0);
    const QJsonObject data =
        QJsonDocument::fromJson(
            fetch("GET",
                  base + QStringLiteral("login&username=13912345678&yzm=%1&nologin=1&lang=zh").arg(code))
                .body)
            .object()
            .value(QStringLiteral("data"))
            .toObject();
    QCOMPARE(data.value(QStringLiteral("fileret")).toBool(), true);
    QVERIFY(!data.value(QStringLiteral("userid")).toString().isEmpty());
    QCOMPARE(data.value(QStringLiteral("username")).toString(), QStringLiteral("13912345678"));
    const QStringList names{"Promotion-EN.ini",
                            "SystemFile.ini",
                            "FAQ-CN.ini",
                            "FAQ-EN.ini",
                            "Feedback.ini",
                            "Login-CN.ini",
                            "Login-EN.ini",
                            "Maintenance.ini",
                            "ModelInPut.txt",
                            "OnlineDevice.ini",
                            "Product_ID_List._Sendor.csv",
                            "Product_ID_List.csv",
                            "Promotion-CN.ini"};
    // A name missing from the reply gives an empty url that fetch cannot load, so the status check
    // fails with that name.
    for (const QString& name : names) {
        const QJsonObject entry = data.value(name).toObject();
        const Reply file = fetch("GET", entry.value(QStringLiteral("url")).toString());
        QVERIFY2(file.status == 200, qPrintable(name));
        QCOMPARE(entry.value(QStringLiteral("md5")).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(file.body, QCryptographicHash::Md5).toHex()));
    }
}

// Downloads each sample catalogue, reads it as a GB2312 INI file and collects every value starting
// with http. More than 20 such links are expected, and each must point at this server and answer
// HEAD with 200.
void TestRefServer::sampleCatalogueLinksResolve() {
    RefServerProcess sample;
    QVERIFY2(sample.start(), qPrintable(sample.errorText()));
    QTemporaryDir dir;
    QStringList links;
    for (const char* name :
         {"OnlineDevice.ini", "SystemFile.ini", "Maintenance.ini", "Promotion-CN.ini", "Promotion-EN.ini",
          "FAQ-CN.ini", "FAQ-EN.ini", "Login-CN.ini", "Login-EN.ini", "Feedback.ini"}) {
        const Reply r =
            fetch("GET", sample.baseUrl() + QStringLiteral("files/catalogue/") + QLatin1String(name));
        QVERIFY2(r.status == 200, name);
        const QString local = dir.filePath(QLatin1String(name));
        QVERIFY(writeFile(local, r.body));
        QSettings ini(local, QSettings::IniFormat);
        ini.setIniCodec("GB2312");
        QVERIFY2(ini.allKeys().size() > 0, name);
        for (const QString& key : ini.allKeys()) {
            // A value with an unquoted comma would read as a list, not as text.
            QVERIFY2(ini.value(key).type() == QVariant::String,
                     qPrintable(QLatin1String(name) + QLatin1Char(' ') + key));
            const QString v = ini.value(key).toString();
            // A replacement character means some bytes did not decode as GB2312.
            QVERIFY2(!v.contains(QChar::ReplacementCharacter), qPrintable(key));
            if (v.startsWith(QLatin1String("http")))
                links << v;
        }
    }
    QVERIFY(links.size() > 20);
    for (const QString& link : links) {
        QVERIFY2(link.startsWith(sample.baseUrl()), qPrintable(link));
        QVERIFY2(fetch("HEAD", link).status == 200, qPrintable(link));
    }
}

void TestRefServer::stopsCleanlyOnSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Runs the executable directly with port 0, so the system picks a free port, waits for its
// listening line, then sends the signal; the server must exit normally with code 0.
void TestRefServer::stopsCleanlyOnSignal() {
    QFETCH(int, signal);
    QProcess server;
    server.start(RefServerProcess::executable(),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_data,
                  QStringLiteral("--quiet")});
    QVERIFY(server.waitForStarted(5000));
    QByteArray out;
    // Output accumulates across retries because each readAllStandardOutput call returns only the
    // new bytes.
    QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("listening on"), 10000);
    QVERIFY(::kill(pid_t(server.processId()), signal) == 0);
    QVERIFY(server.waitForFinished(5000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
}

// pieceSize 0 sends the request whole; otherwise it goes out in pieces of that size. The padding
// header makes a head of about 70 KiB, which must get 431 whether it arrives at once or in 1 KiB
// pieces.
void TestRefServer::malformedRequestsGetAnAnswer_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("pieceSize"); // 0: sent in one piece
    QTest::addColumn<int>("status");
    const QByteArray get = "GET /files/bin/pattern.bin HTTP/1.1\r\nHost: x\r\n";
    const QByteArray post =
        "POST /index.php?g=App&m=yaokong&a=getlist_xinghao&lang=zh HTTP/1.1\r\nHost: x\r\n";
    const QByteArray pad = "X-Pad: " + QByteArray(70 * 1024, 'a') + "\r\n";
    // Bare LF line ends and a leading empty line are accepted and served normally.
    QTest::newRow("lines ending in LF only")
        << QByteArray("GET /files/bin/pattern.bin HTTP/1.1\nHost: x\n\n") << 0 << 200;
    QTest::newRow("blank line in front, mixed line ends")
        << QByteArray("\r\nGET /files/bin/pattern.bin HTTP/1.1\nHost: x\r\n\n") << 0 << 200;
    // Any duplicated, listed or signed Content-Length is refused with 400, even two equal values.
    QTest::newRow("two differing lengths")
        << post + "Content-Length: 0\r\nContent-Length: 5\r\n\r\nhello" << 0 << 400;
    QTest::newRow("two equal lengths")
        << post + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello" << 0 << 400;
    QTest::newRow("length as a list") << post + "Content-Length: 5, 5\r\n\r\nhello" << 0 << 400;
    QTest::newRow("signed length") << post + "Content-Length: +5\r\n\r\nhello" << 0 << 400;
    // %00 in the path or in a query value is refused just like a raw NUL in a header.
    QTest::newRow("NUL in the path") << QByteArray(
                                            "GET /files/bin/pattern.bin%00.png HTTP/1.1\r\nHost: x\r\n\r\n")
                                     << 0 << 400;
    QTest::newRow("NUL in a query value")
        << QByteArray("GET /index.php?g=App&m=Diyapp&a=kvfiledown&filepath=files/bin/pattern.bin%00x "
                      "HTTP/1.1\r\n\r\n")
        << 0 << 400;
    // The explicit length 12 keeps the NUL inside the literal.
    QTest::newRow("raw NUL in a header") << get + QByteArray("X-A: a\0b\r\n\r\n", 12) << 0 << 400;
    QTest::newRow("header line without colon") << get + "NoColonHere\r\n\r\n" << 0 << 400;
    QTest::newRow("blank before the colon") << get + "Content-Length : 0\r\n\r\n" << 0 << 400;
    QTest::newRow("70 KB head in one piece") << get + pad + "\r\n" << 0 << 431;
    QTest::newRow("70 KB head in 1 KB pieces") << get + pad + "\r\n" << 1024 << 431;
}

void TestRefServer::malformedRequestsGetAnAnswer() {
    QFETCH(QByteArray, request);
    QFETCH(int, pieceSize);
    QFETCH(int, status);
    QList<QByteArray> pieces;
    // The step is pieceSize, or the whole length when it is 0, which gives a single piece; mid
    // with -1 takes the rest. A 2500-byte request with pieceSize 1024 becomes 1024, 1024 and 452
    // bytes.
    for (int at = 0; at<request.size(); at += pieceSize> 0 ? pieceSize : request.size())
        pieces << request.mid(at, pieceSize > 0 ? pieceSize : -1);
    const RawReply r = exchange(m_server.port(), pieces);
    QVERIFY2(r.status == status, r.bytes.left(200).constData());
    if (status == 200) {
        // A served request ends with the whole pattern file.
        QVERIFY(r.bytes.endsWith(m_pattern));
    } else {
        // A refused head leaves the stream unframed: the server must not read on.
        QVERIFY(r.bytes.contains("\r\nConnection: close\r\n"));
    }
}

void TestRefServer::linksOutOfTheDataSetAreNotServed_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("served");
    QTest::newRow("link to a file outside") << "bin/secret.txt" << false;
    QTest::newRow("file below a link to a folder outside") << "elsewhere/secret.txt" << false;
    QTest::newRow("link to a file inside") << "bin/alias.bin" << true;
}

// Each path is tried as a direct download and through the kvfiledown information call. Links
// leaving the data set must get 404 or 403 without the outside file's text, be reported as not
// found, and be absent from the getnewfile listing.
void TestRefServer::linksOutOfTheDataSetAreNotServed() {
    QFETCH(QString, path);
    QFETCH(bool, served);
    const Reply get = fetch("GET", url(QStringLiteral("files/") + path));
    const QJsonObject info =
        QJsonDocument::fromJson(
            fetch("GET", url(QStringLiteral("index.php?g=App&m=Diyapp&a=kvfiledown&filepath=files/") + path))
                .body)
            .object();
    if (served) {
        QCOMPARE(get.status, 200);
        QCOMPARE(get.body, m_pattern);
        QCOMPARE(info.value(QStringLiteral("success")).toBool(), true);
        return;
    }
    QVERIFY2(get.status == 404 || get.status == 403, qPrintable(QString::number(get.status)));
    QVERIFY(!get.body.contains("outside secret"));
    QCOMPARE(info.value(QStringLiteral("success")).toBool(), false);
    QVERIFY(!fetch("GET", url(QStringLiteral("index.php?g=App&m=Diyapp&a=getnewfile")))
                 .body.contains(path.toUtf8()));
}

// Every hook prefix and _ref endpoint, each of which must answer 404 on a server started without
// test hooks.
void TestRefServer::hooksNeedTheSwitch_data() {
    QTest::addColumn<QString>("path");
    const QString call = QStringLiteral("index.php?g=App&m=yaokong&a=getlist_xinghao&lang=zh");
    QTest::newRow("/_hang/") << QStringLiteral("_hang/") + call;
    QTest::newRow("/_close/") << QStringLiteral("_close/") + call;
    QTest::newRow("/_badjson/") << QStringLiteral("_badjson/") + call;
    QTest::newRow("/_delay/") << QStringLiteral("_delay/5/files/bin/pattern.bin");
    QTest::newRow("/_status/") << QStringLiteral("_status/200/files/bin/pattern.bin");
    QTest::newRow("/_ref/set") << QStringLiteral("_ref/set?geo/countryCode=US");
    QTest::newRow("/_ref/state") << QStringLiteral("_ref/state");
    QTest::newRow("/_ref/requests") << QStringLiteral("_ref/requests");
    QTest::newRow("/_ref/reset") << QStringLiteral("_ref/reset");
}

void TestRefServer::hooksNeedTheSwitch() {
    QFETCH(QString, path);
    RefServerProcess plain;
    // Test hooks must be switched off before start.
    plain.setTestHooks(false);
    QVERIFY2(plain.start(m_data), qPrintable(plain.errorText()));
    const Reply r = fetch("GET", plain.baseUrl() + path);
    QCOMPARE(r.error, QNetworkReply::ContentNotFoundError);
    QCOMPARE(r.status, 404);
    // Nothing changed behind the refusal; the same request without prefix works.
    QCOMPARE(QJsonDocument::fromJson(fetch("GET", plain.baseUrl() + QStringLiteral("json")).body)
                 .object()
                 .value(QStringLiteral("countryCode"))
                 .toString(),
             QStringLiteral("DE"));
    QCOMPARE(fetch("GET", plain.baseUrl() + QStringLiteral("files/bin/pattern.bin")).body, m_pattern);
}

// The client asks for the 64 MiB file, never reads, and keeps writing 1 MiB chunks for up to 3 s
// or until 256 MiB have left its buffer. The server must keep the connection, its peak memory may
// grow by under 32 MiB, and it must still serve afterwards.
void TestRefServer::floodWhileAnswerPendingStaysBounded() {
    RefServerProcess server;
    QVERIFY2(server.start(m_data), qPrintable(server.errorText()));
    const qint64 before = peakRssKiB(server.pid());
    if (before < 0)
        QSKIP("no /proc/<pid>/status on this system");
    QTcpSocket socket;
    // A 64 KiB read buffer limits how much of the answer this client takes in, so the answer stays
    // pending.
    socket.setReadBufferSize(64 * 1024);
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    // The 64 MiB answer stays pending because this client never reads it;
    // everything sent meanwhile waits for the server to take it.
    socket.write("GET /files/big/large.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    const QByteArray chunk(1024 * 1024, 'x');
    const qint64 target = 256LL * 1024 * 1024;
    qint64 queued = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && queued - socket.bytesToWrite() < target &&
           socket.state() == QAbstractSocket::ConnectedState) {
        // A new chunk is written only once less than one chunk is still queued.
        if (socket.bytesToWrite() < chunk.size()) {
            socket.write(chunk);
            queued += chunk.size();
        }
        socket.waitForBytesWritten(50);
    }
    // Bytes that left this client's write buffer.
    const qint64 taken = queued - socket.bytesToWrite();
    // A short pause before the state and memory checks.
    QTest::qWait(300);
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    const qint64 growthKiB = peakRssKiB(server.pid()) - before;
    qInfo("flood: %lld MiB left this client in %lld ms, server peak memory grew by %lld KiB", taken >> 20,
          t.elapsed(), growthKiB);
    QVERIFY2(growthKiB < 32 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(growthKiB)));
    socket.abort();
    QCOMPARE(fetch("GET", server.baseUrl() + QStringLiteral("files/bin/pattern.bin")).body, m_pattern);
}

void TestRefServer::quietConnectionsAreClosed_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("trickle"); // one byte every 100 ms, so only the head time-out applies
    QTest::addColumn<int>("status");   // of the answer before the close; 0: none
    QTest::addColumn<bool>("closed");
    const QByteArray head = "GET /files/bin/pattern.bin HTTP/1.1\r\nHost: x\r\n";
    // With the 400 ms idle time-out used below, a silent connection is closed without any answer,
    // and an idle one after a served answer is closed after that answer.
    QTest::newRow("nothing sent") << QByteArray() << false << 0 << true;
    QTest::newRow("idle after an answer") << head + "\r\n" << false << 200 << true;
    // An unfinished head or body gets 408 before the close.
    QTest::newRow("head stops halfway") << head << false << 408 << true;
    // The 254 bytes at one every 100 ms would take about 25 s; each byte comes within the 400 ms
    // idle time, so only the 1200 ms head time-out can end it.
    QTest::newRow("head trickles past its time-out")
        << head + "X-Slow: " + QByteArray(200, 'a') << true << 408 << true;
    QTest::newRow("body stops halfway")
        << QByteArray("POST /index.php?g=App&m=yaokong&a=getlist_xinghao&lang=zh HTTP/1.1\r\nContent-Length: "
                      "100\r\n\r\n0123456789")
        << false << 408 << true;
    // A request held by the hang hook is pending, not idle, so the connection is still open after
    // the 3.5 s read.
    QTest::newRow("hung by the test hook")
        << QByteArray("GET /_hang/files/bin/pattern.bin HTTP/1.1\r\n\r\n") << false << 0 << false;
}

void TestRefServer::quietConnectionsAreClosed() {
    QFETCH(QByteArray, request);
    QFETCH(bool, trickle);
    QFETCH(int, status);
    QFETCH(bool, closed);
    RefServerProcess server;
    QVERIFY2(server.start(m_data, {QStringLiteral("--idle-timeout"), QStringLiteral("400"),
                                   QStringLiteral("--head-timeout"), QStringLiteral("1200")}),
             qPrintable(server.errorText()));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    QElapsedTimer t;
    t.start();
    QByteArray received;
    if (trickle) {
        for (int i = 0; i < request.size() && socket.state() == QAbstractSocket::ConnectedState; ++i) {
            socket.write(request.mid(i, 1));
            socket.waitForBytesWritten(1000);
            // Trickling stops as soon as any answer arrives.
            if (socket.waitForReadyRead(100))
                break;
        }
    } else {
        socket.write(request);
        socket.waitForBytesWritten(1000);
    }
    // Reads until the server closes or 3.5 s pass; status is that of the first answer.
    const RawReply r = readReply(socket, 3500, true);
    QCOMPARE(r.status, status);
    QCOMPARE(r.closed, closed);
    // A close must come within 3 s.
    if (closed)
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
    if (trickle) // closed by the head time-out while bytes still came in
        QVERIFY2(t.elapsed() >= 1100, qPrintable(QString::number(t.elapsed())));
}

// The client requests the 64 MiB file with a 64 KiB read buffer and waits 1.5 s, far past the 400
// ms idle time-out, while the answer is stuck. Reading then without limit, it must see a 200 head,
// then the close, with far less than the whole file.
void TestRefServer::answerNobodyTakesIsDropped() {
    RefServerProcess server;
    QVERIFY2(server.start(m_data, {QStringLiteral("--idle-timeout"), QStringLiteral("400")}),
             qPrintable(server.errorText()));
    QTcpSocket socket;
    socket.setReadBufferSize(64 * 1024);
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /files/big/large.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(socket.waitForBytesWritten(5000));
    QTest::qWait(1500); // the answer stalls with this client's buffers full
    // 0 makes the socket's read buffer unlimited.
    socket.setReadBufferSize(0);
    const RawReply r = readReply(socket, 10000, true);
    QCOMPARE(r.status, 200);
    QVERIFY(r.closed);
    QVERIFY2(r.bytes.size() < 64 * 1024 * 1024, qPrintable(QString::number(r.bytes.size())));
}

// With --max-connections 3 and three connections held: if each holds a hung request, the fourth
// gets 503 and all three stay open; if they are idle, the fourth is served and the oldest idle one
// is closed.
void TestRefServer::connectionLimit_data() {
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<int>("status");
    QTest::newRow("three held by pending requests: the fourth is refused")
        << QByteArray("GET /_hang/files/bin/pattern.bin HTTP/1.1\r\n\r\n") << 503;
    QTest::newRow("three idle: the fourth is served, the oldest idle makes room") << QByteArray() << 200;
}

void TestRefServer::connectionLimit() {
    QFETCH(QByteArray, held);
    QFETCH(int, status);
    RefServerProcess server;
    QVERIFY2(server.start(m_data, {QStringLiteral("--max-connections"), QStringLiteral("3")}),
             qPrintable(server.errorText()));
    QList<QTcpSocket*> sockets;
    for (int i = 0; i < 3; ++i) {
        // Parented to the test object, so the sockets are freed even when a failed check returns
        // before qDeleteAll.
        auto* s = new QTcpSocket(this);
        sockets << s;
        s->connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(s->waitForConnected(5000));
        s->write(held);
        s->waitForBytesWritten(1000);
        QTest::qWait(50); // accepted in this order, so the first is the longest idle
    }
    QTest::qWait(200);
    QTcpSocket extra;
    extra.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(extra.waitForConnected(5000));
    // A refused client may be answered before it sends anything.
    if (status == 200)
        extra.write("GET /files/bin/pattern.bin HTTP/1.1\r\n\r\n");
    // A refusal must end the connection, so 503 reads until the close; 200 stops at the complete
    // answer.
    const RawReply r = readReply(extra, 5000, status != 200);
    QVERIFY2(r.status == status, r.bytes.left(200).constData());
    if (status == 200) {
        QVERIFY(r.bytes.endsWith(m_pattern));
        // The first socket, the oldest idle one, must be dropped within 3 s while the newest stays
        // connected.
        QTRY_COMPARE_WITH_TIMEOUT(sockets.first()->state(), QAbstractSocket::UnconnectedState, 3000);
        QCOMPARE(sockets.last()->state(), QAbstractSocket::ConnectedState);
    } else {
        QVERIFY(r.closed);
        for (QTcpSocket* s : sockets)
            QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
    }
    qDeleteAll(sockets);
}

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TestRefServer)
#include "tst_refserver.moc"
