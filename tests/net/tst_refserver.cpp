// Keeps the reference services honest: HEAD and ranges, the upload token,
// streaming of large files, the reply shapes clients cut apart, the test
// hooks, the sample data set, and a clean stop on signals.
#include "refserver/RefServerProcess.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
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

struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names
};

QByteArray patternBytes(int size, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

// The cut-and-split that the client applies to the file-information reply.
QStringList clientFileInfoFields(QString text) {
    const int cut = text.indexOf(QStringLiteral(",\"msg"));
    if (cut >= 0)
        text = text.left(cut);
    for (const char* c : {"{", "}", "[", "]", "/"})
        text.remove(QLatin1String(c));
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text.remove(QLatin1Char('"'));
    QStringList out;
    if (!text.contains(QLatin1String("true")))
        return out;
    const QStringList fields = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < fields.size() && i < 3; ++i)
        out << fields[i].mid(fields[i].indexOf(QLatin1Char(':')) + 1);
    return out;
}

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

private:
    Reply fetch(const QByteArray& method, const QString& url,
                const QList<QPair<QByteArray, QByteArray>>& headers = {},
                QHttpMultiPart* multipart = nullptr);
    QString url(const QString& path) const { return m_server.baseUrl() + path; }

    QTemporaryDir m_tmp;
    QString m_data;
    QString m_uploads;
    QByteArray m_pattern;
    RefServerProcess m_server;
    QNetworkAccessManager m_nam;
};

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
    if (!reply->isFinished()) {
        reply->abort();
        r.error = QNetworkReply::TimeoutError;
    } else {
        r.error = reply->error();
    }
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        r.body = reply->readAll();
    for (const auto& h : reply->rawHeaderPairs())
        r.headers.insert(h.first.toLower(), h.second);
    reply->deleteLater();
    return r;
}

void TestRefServer::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_data = m_tmp.filePath(QStringLiteral("data"));
    m_uploads = m_tmp.filePath(QStringLiteral("uploads"));
    m_pattern = patternBytes(1000, 7);
    QVERIFY(writeFile(m_data + QStringLiteral("/files/bin/pattern.bin"), m_pattern));
    QVERIFY(writeFile(m_data + QStringLiteral("/files/cat/Sample.ini"),
                      "[a]\nurl=@BASE@files/bin/pattern.bin\n"));
    QVERIFY(writeFile(m_data + QStringLiteral("/refserver.ini"),
                      "[upload]\ntoken=tok-3141\n[geo]\ncountryCode=DE\n[models]\nnames=\"KX-8,KX-12\"\n"));
    // 64 MiB, mostly a hole, with distinct bytes near both ends and the middle.
    QFile big(m_data + QStringLiteral("/files/big/large.bin"));
    QVERIFY(QDir().mkpath(QFileInfo(big).absolutePath()));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(64LL * 1024 * 1024));
    for (qint64 at : {qint64(0), qint64(32) * 1024 * 1024 + 17, qint64(64) * 1024 * 1024 - 4096}) {
        QVERIFY(big.seek(at));
        QVERIFY(big.write(patternBytes(4096, quint32(at))) == 4096);
    }
    big.close();
    QVERIFY2(m_server.start(m_data, {QStringLiteral("--upload-dir"), m_uploads}),
             qPrintable(m_server.errorText()));
}

void TestRefServer::headReportsLengthAndTime_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("diskFile");
    QTest::newRow("binary file") << "files/bin/pattern.bin"
                                 << "files/bin/pattern.bin";
    QTest::newRow("catalogue rendered with base address") << "files/cat/Sample.ini"
                                                          << "files/cat/Sample.ini";
}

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
    const QDateTime lastModified =
        QLocale::c().toDateTime(QString::fromLatin1(head.headers.value("last-modified")),
                                QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    QVERIFY(lastModified.isValid());
    const QDateTime onDisk = QFileInfo(m_data + QLatin1Char('/') + diskFile).lastModified().toUTC();
    QCOMPARE(QDateTime(lastModified.date(), lastModified.time(), Qt::UTC).toSecsSinceEpoch(),
             onDisk.toSecsSinceEpoch());
}

void TestRefServer::rangeRequests_data() {
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::newRow("first segment, capitalised unit")
        << QByteArray("Bytes=0-250") << 206 << 0 << 250 << QByteArray("bytes 0-250/1000");
    QTest::newRow("overlapping middle segment")
        << QByteArray("Bytes=249-500") << 206 << 249 << 500 << QByteArray("bytes 249-500/1000");
    QTest::newRow("last byte past the end is clamped")
        << QByteArray("Bytes=749-1000") << 206 << 749 << 999 << QByteArray("bytes 749-999/1000");
    QTest::newRow("open end") << QByteArray("bytes=990-") << 206 << 990 << 999
                              << QByteArray("bytes 990-999/1000");
    QTest::newRow("suffix") << QByteArray("bytes=-5") << 206 << 995 << 999
                            << QByteArray("bytes 995-999/1000");
    QTest::newRow("start beyond the end")
        << QByteArray("bytes=1000-1200") << 416 << -1 << -1 << QByteArray("bytes */1000");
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
    if (first >= 0)
        QCOMPARE(r.body, m_pattern.mid(first, last - first + 1));
}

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
    const Reply r = fetch(
        "POST",
        url(QStringLiteral(
                "index.php?g=App&m=Diyapp&a=kvfileupload&userid=1&ext=PDF&uploadpath=%1/&filecontent=%2")
                .arg(folder, token)),
        {}, form);
    delete form;
    const QJsonObject reply = QJsonDocument::fromJson(r.body).object();
    const QString filepath = reply.value(QStringLiteral("filepath")).toString();
    const QDir stored(m_uploads + QLatin1Char('/') + folder);
    if (accepted) {
        QCOMPARE(r.status, 200);
        QVERIFY(filepath.startsWith(m_server.baseUrl()));
        QVERIFY(filepath.endsWith(QLatin1String(".PDF")));
        const Reply back = fetch("GET", filepath);
        QCOMPARE(back.status, 200);
        QCOMPARE(back.body, content);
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

void TestRefServer::largeFileIsStreamed() {
    const qint64 before = peakRssKiB(m_server.pid());
    if (before < 0)
        QSKIP("no /proc/<pid>/status on this system");
    QFile big(m_data + QStringLiteral("/files/big/large.bin"));
    QVERIFY(big.open(QIODevice::ReadOnly));
    QCryptographicHash expected(QCryptographicHash::Md5);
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
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(reply->isFinished());
    const QByteArray rest = reply->readAll();
    received += rest.size();
    got.addData(rest);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
    QCOMPARE(received, qint64(64) * 1024 * 1024);
    QCOMPARE(got.result().toHex(), expected.result().toHex());
    const qint64 growthKiB = peakRssKiB(m_server.pid()) - before;
    QVERIFY2(growthKiB < 24 * 1024,
             qPrintable(QStringLiteral("server peak memory grew by %1 KiB").arg(growthKiB)));
}

void TestRefServer::fileInfoReplySurvivesClientParsing_data() {
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<bool>("found");
    QTest::newRow("relative path") << "files/bin/pattern.bin" << true;
    QTest::newRow("absolute server path") << "/home/tolvane/files/bin/pattern.bin" << true;
    QTest::newRow("missing file") << "files/bin/absent.bin" << false;
}

void TestRefServer::fileInfoReplySurvivesClientParsing() {
    QFETCH(QString, serverPath);
    QFETCH(bool, found);
    const Reply r =
        fetch("GET", url(QStringLiteral("index.php?g=App&m=Diyapp&a=kvfiledown&filepath=") + serverPath));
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
    for (const QString& name : names) {
        const QJsonObject entry = data.value(name).toObject();
        const Reply file = fetch("GET", entry.value(QStringLiteral("url")).toString());
        QVERIFY2(file.status == 200, qPrintable(name));
        QCOMPARE(entry.value(QStringLiteral("md5")).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(file.body, QCryptographicHash::Md5).toHex()));
    }
}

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

void TestRefServer::stopsCleanlyOnSignal() {
    QFETCH(int, signal);
    QProcess server;
    server.start(RefServerProcess::executable(),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_data,
                  QStringLiteral("--quiet")});
    QVERIFY(server.waitForStarted(5000));
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("listening on"), 10000);
    QVERIFY(::kill(pid_t(server.processId()), signal) == 0);
    QVERIFY(server.waitForFinished(5000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestRefServer)
#include "tst_refserver.moc"
