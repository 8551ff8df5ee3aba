/*
 * Checks that the Sms slots, called by name, send one signed JSON POST over HTTPS and log the
 * reply without the key, the phone number or the message text. Each case starts a local TLS
 * endpoint from the test PKI, writes its port and a CA file into DeployConfig, invokes a slot and
 * waits for the endpoint to record the parsed request. The event loop driven by the QTRY macros
 * runs both the Sms network code and the endpoint, because both live in this thread. The second
 * case trusts an unrelated CA, so no request should arrive and an SSL error should be logged.
 */
#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "sms/Sms.h"
#include "tests/net/MailTestSupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QUuid>
#include <QtTest>

using mailtest::LogCapture;

namespace {

// One parsed request: the fields come from the request line, the header block and the body, in
// that order.
struct HttpRequest {
    QByteArray method;
    QByteArray target;                    // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// A one-request-per-connection HTTPS endpoint on 127.0.0.1 that answers
// every complete request with a fixed JSON body.
class HttpsEndpoint : public QTcpServer {
public:
    HttpsEndpoint(const QString& certFile, const QString& keyFile, const QByteArray& replyBody)
        : m_replyBody(replyBody) {
        QFile cert(certFile);
        QFile key(keyFile);
        if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            m_cert = QSslCertificate(cert.readAll(), QSsl::Pem);
            m_key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
        }
        listen(QHostAddress::LocalHost, 0);
    }
    QList<HttpRequest> requests;

protected:
    // Each connection gets its own socket and its own receive buffer, and the server certificate
    // and key are set before the handshake starts. A request is handled only once both the header
    // block and the whole body have arrived.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_cert);
        socket->setPrivateKey(m_key);
        auto* buffer = new QByteArray;
        // The heap buffer lives exactly as long as its socket, since nothing else owns it.
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        // The socket is freed once the peer or the disconnectFromHost call below ends the
        // connection.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QIODevice::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            // Until the blank line that ends the headers has arrived, nothing is parsed and the
            // bytes stay buffered for the next readyRead.
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            HttpRequest request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines.at(i).indexOf(':');
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
            }
            const int length = request.headers.value("content-length").toInt();
            // Waits for the full body: with the headers ending at offset 100 and a Content-Length
            // of 50, at least 100 + 4 + 50 = 154 bytes must be buffered.
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            requests << request;
            buffer->clear();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(m_replyBody.size()) + "\r\nConnection: close\r\n\r\n" +
                          m_replyBody);
            // Sends the fixed reply, then closes the connection, so a second request would need a
            // new connection.
            socket->disconnectFromHost();
        });
        socket->startServerEncryption();
    }

private:
    QByteArray m_replyBody;
    QSslCertificate m_cert;
    QSslKey m_key;
};

// Fixed credentials written into the configuration. The test recomputes the signature from the key
// and checks that the key itself never leaves in clear.
const QString kAppId = QStringLiteral("1400123456");
const QString kAppKey = QStringLiteral("9fe8bea222ad19f3e3769eaa1853ddf9");

} // namespace

class TestSms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sendRequest_data();
    void sendRequest();
    void untrustedCertificate();

private:
    void configure(quint16 port, const QString& caFile);

    QTemporaryDir m_tmp;
    mailtest::TestPki m_pki;
};

void TestSms::initTestCase() {
    LogCapture::instance().install();
    QVERIFY(m_tmp.isValid());
    QString error;
    // The PKI is made once in the temporary folder and is shared by every test function.
    QVERIFY2(m_pki.create(m_tmp.path(), &error), qPrintable(error));
}

void TestSms::init() {
    LogCapture::instance().clear();
    // Resets shared state such as the english flag, so no data row inherits the language of the
    // row before.
    DataManager::instance()->reset();
}

void TestSms::configure(quint16 port, const QString& caFile) {
    DeployConfig& config = DeployConfig::instance();
    // Clearing first drops any CA file left by an earlier test. With an empty caFile, tls/caFile
    // stays unset.
    config.clear();
    config.set(QStringLiteral("sms/appid"), kAppId);
    config.set(QStringLiteral("sms/appkey"), kAppKey);
    config.set(QStringLiteral("sms/url"),
               QStringLiteral("https://127.0.0.1:%1/v5/tlssmssvr/sendsms").arg(port));
    config.set(QStringLiteral("sms/templateCn"), QStringLiteral("1001"));
    config.set(QStringLiteral("sms/templateEn"), QStringLiteral("1002"));
    config.set(QStringLiteral("sms/templateCode"), QStringLiteral("1003"));
    if (!caFile.isEmpty())
        config.set(QStringLiteral("tls/caFile"), caFile);
}

// The language picks between the two notification templates, 1001 and 1002. Codes use 1003 in both
// languages.
void TestSms::sendRequest_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<qint64>("templateId");

    QTest::newRow("notification, Chinese interface")
        << false << QByteArray("singleMessage") << "13800138000" << QStringLiteral("维修单 R-0042 已提交")
        << qint64(1001);
    QTest::newRow("notification, English interface") << true << QByteArray("singleMessage") << "13800138000"
                                                     << "Repair R-0042 received" << qint64(1002);
    QTest::newRow("code, Chinese interface") << false << QByteArray("singleCode") << "13912345678"
                                             << "482913" << qint64(1003);
    QTest::newRow("code, English interface") << true << QByteArray("singleCode") << "13912345678"
                                             << "482913" << qint64(1003);
}

void TestSms::sendRequest() {
    QFETCH(bool, english);
    QFETCH(QByteArray, slot);
    QFETCH(QString, number);
    QFETCH(QString, parameter);
    QFETCH(qint64, templateId);

    // A unique marker in the reply lets the test find this particular reply in the captured log.
    const QByteArray marker = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    HttpsEndpoint endpoint(m_pki.serverCert, m_pki.serverKey,
                           "{\"result\":0,\"errmsg\":\"OK\",\"sid\":\"" + marker + "\"}");
    QVERIFY(endpoint.isListening());
    configure(endpoint.serverPort(), m_pki.caCert);
    DataManager::instance()->english = english;

    Sms sms;
    // The send time is bracketed by whole seconds taken before and after, so the body's time must
    // lie within that range.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000;
    // Callers reach the slots by name only.
    QVERIFY(
        QMetaObject::invokeMethod(&sms, slot.constData(), Q_ARG(QString, number), Q_ARG(QString, parameter)));
    // Polls for up to 10 s while processing events. The endpoint records a request only once its
    // body is complete.
    QTRY_COMPARE_WITH_TIMEOUT(endpoint.requests.size(), 1, 10000);
    const qint64 after = QDateTime::currentMSecsSinceEpoch() / 1000;
    const HttpRequest request = endpoint.requests.first();

    QCOMPARE(request.method, QByteArray("POST"));
    // random is 0 both in the query and in the signed text below.
    QCOMPARE(request.target, "/v5/tlssmssvr/sendsms?sdkappid=" + kAppId.toLatin1() + "&random=0");
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));

    QJsonParseError parseError;
    const QJsonObject body = QJsonDocument::fromJson(request.body, &parseError).object();
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    // QJsonObject::keys() is sorted, so this requires exactly these eight keys and no others.
    QCOMPARE(body.keys(), (QStringList{"ext", "extend", "params", "sig", "sign", "tel", "time", "tpl_id"}));
    QCOMPARE(body.value(QStringLiteral("ext")), QJsonValue(QString()));
    QCOMPARE(body.value(QStringLiteral("extend")), QJsonValue(QString()));
    QCOMPARE(body.value(QStringLiteral("params")).toArray(), QJsonArray{parameter});
    QCOMPARE(body.value(QStringLiteral("sign")).toString(), QStringLiteral("Korvex科技"));
    QCOMPARE(body.value(QStringLiteral("tel")).toObject(),
             (QJsonObject{{"mobile", number}, {"nationcode", QStringLiteral("86")}}));
    QVERIFY(body.value(QStringLiteral("tpl_id")).isDouble());
    // tpl_id must be a JSON number whose value is the template ID of the row.
    QCOMPARE(body.value(QStringLiteral("tpl_id")).toVariant().toLongLong(), templateId);

    // Whole seconds of the moment of sending, as a JSON number.
    QVERIFY(body.value(QStringLiteral("time")).isDouble());
    const qint64 time = body.value(QStringLiteral("time")).toVariant().toLongLong();
    QVERIFY2(time >= before && time <= after, qPrintable(QString::number(time)));

    // Recomputes the signature: for time 1234 and mobile 13800138000 the hashed text is
    // appkey=<key>&random=0&time=1234&mobile=13800138000, and the hash is compared as SHA-256 in
    // hex.
    const QByteArray signText = QStringLiteral("appkey=%1&random=0&time=%2&mobile=%3")
                                    .arg(kAppKey, QString::number(time), number)
                                    .toUtf8();
    QCOMPARE(body.value(QStringLiteral("sig")).toString().toLatin1(), mailtest::sha256Hex(signText));

    // The key only ever enters the signature.
    QVERIFY(!request.body.contains(kAppKey.toLatin1()));
    QVERIFY(!request.target.contains(kAppKey.toLatin1()));
    for (const QByteArray& value : request.headers)
        QVERIFY(!value.contains(kAppKey.toLatin1()));

    // The reply body reaches the log; the key, the number and the message
    // text (a verification code) never do.
    QTRY_VERIFY_WITH_TIMEOUT(!LogCapture::instance().find(QString::fromLatin1(marker)).isEmpty(), 10000);
    // The request is logged under this prefix, but the checks below require the sensitive values
    // to be kept out of that line.
    QVERIFY(!LogCapture::instance().find(QStringLiteral("sms request : ")).isEmpty());
    for (const QString& line : LogCapture::instance().lines()) {
        QVERIFY2(!line.contains(kAppKey), qPrintable(line));
        QVERIFY2(!line.contains(number), qPrintable(line));
        QVERIFY2(!line.contains(parameter), qPrintable(line));
    }
}

void TestSms::untrustedCertificate() {
    HttpsEndpoint endpoint(m_pki.serverCert, m_pki.serverKey, "{\"result\":0}");
    QVERIFY(endpoint.isListening());
    // Only the system's CAs plus an unrelated test CA are trusted.
    configure(endpoint.serverPort(), m_pki.otherCaCert);

    Sms sms;
    QVERIFY(QMetaObject::invokeMethod(&sms, "singleCode", Q_ARG(QString, QStringLiteral("13800138000")),
                                      Q_ARG(QString, QStringLiteral("123456"))));
    // A logged reply shows that the attempt has ended. Here it ended with a TLS failure, because
    // the server certificate does not chain to the CA that was given.
    QTRY_VERIFY_WITH_TIMEOUT(!LogCapture::instance().find(QStringLiteral("sms reply")).isEmpty(), 10000);
    QVERIFY(!LogCapture::instance().find(QStringLiteral("sms ssl errors")).isEmpty());
    // The handshake failed, so no HTTP request was ever parsed by the endpoint.
    QCOMPARE(endpoint.requests.size(), 0);
}

QTEST_GUILESS_MAIN(TestSms)
#include "tst_sms.moc"
