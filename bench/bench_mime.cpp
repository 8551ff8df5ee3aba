// Rendering a message with a 1 MiB HTML part, and a complete send of it to
// a local aiosmtpd (plain connection, AUTH PLAIN). The send also reports the
// client thread's CPU time, which is what the client adds to the server's own
// work on loopback.
#include "net/EmailAddress.h"
#include "net/MimeHtml.h"
#include "net/MimeMessage.h"
#include "net/SmtpClient.h"
#include "tests/net/MailTestSupport.h"

#include <QtTest>

#include <ctime>

namespace {

QString htmlOfSize(int bytes) {
    // Short lines as a real page has; a single 1 MiB line is not valid mail.
    const QString row = QStringLiteral("<tr><td>型号 K8</td><td>固件 1.2.3</td><td>=x .y</td></tr>\r\n");
    return row.repeated(bytes / row.toUtf8().size());
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void fill(MimeMessage& message, MimeHtml& html) {
    message.setSender(EmailAddress(QStringLiteral("user@korvex.test"), QStringLiteral("张三")));
    message.addRecipient(EmailAddress(QStringLiteral("service1@korvex.test")));
    message.addRecipient(EmailAddress(QStringLiteral("service2@korvex.test")));
    message.setSubject(QStringLiteral("Korvex科技"));
    message.addPart(&html);
}

} // namespace

class BenchMime : public QObject {
    Q_OBJECT
private slots:
    void buildAndRender_data();
    void buildAndRender();
    void sendToLocalServer_data();
    void sendToLocalServer();
    void cleanupTestCase();

private:
    // Client CPU per send by data row, from the last (measured) pass.
    QMap<QString, double> m_clientCpuMs;
};

void BenchMime::buildAndRender_data() {
    QTest::addColumn<int>("encoding");
    QTest::newRow("8bit") << int(MimePart::_8Bit);
    QTest::newRow("base64") << int(MimePart::Base64);
    QTest::newRow("quoted-printable") << int(MimePart::QuotedPrintable);
}

void BenchMime::buildAndRender() {
    QFETCH(int, encoding);
    const QString page = htmlOfSize(1 << 20);
    qint64 size = 0;
    QBENCHMARK {
        MimeMessage message;
        MimeHtml html(page);
        html.setEncoding(static_cast<MimePart::Encoding>(encoding));
        fill(message, html);
        size = message.toString().size();
    }
    QVERIFY(size > (1 << 20) / 2);
}

void BenchMime::sendToLocalServer_data() {
    // The small message shows the fixed cost of a session on this machine.
    QTest::addColumn<int>("size");
    QTest::newRow("1 KiB") << 1024;
    QTest::newRow("1 MiB") << (1 << 20);
}

void BenchMime::sendToLocalServer() {
    QFETCH(int, size);
    if (mailtest::python().isEmpty())
        QSKIP("needs python3 with aiosmtpd");
    QTemporaryDir dir;
    mailtest::AioPeer peer(QStringLiteral("plain"), mailtest::TestPki(), dir.path(),
                           QStringLiteral("u@korvex.test"), QStringLiteral("pw"));
    QVERIFY2(peer.port() != 0, qPrintable(peer.log()));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const QString page = htmlOfSize(size);
    double cpu = 0;
    int runs = 0;
    QBENCHMARK {
        const double start = threadCpuMs();
        MimeMessage message;
        MimeHtml html(page);
        fill(message, html);
        SmtpClient client(QStringLiteral("127.0.0.1"), peer.port(), SmtpClient::TcpConnection);
        QVERIFY(client.connectToHost());
        QVERIFY(client.login(QStringLiteral("u@korvex.test"), QStringLiteral("pw")));
        QVERIFY(client.sendMail(message));
        client.quit();
        cpu += threadCpuMs() - start;
        ++runs;
    }
    qInstallMessageHandler(nullptr);
    m_clientCpuMs[QString::fromLatin1(QTest::currentDataTag())] = cpu / runs;
}

void BenchMime::cleanupTestCase() {
    for (auto it = m_clientCpuMs.constBegin(); it != m_clientCpuMs.constEnd(); ++it)
        qInfo("client thread CPU per send, %s: %.2f ms", qPrintable(it.key()), it.value());
}

QTEST_GUILESS_MAIN(BenchMime)
#include "bench_mime.moc"
