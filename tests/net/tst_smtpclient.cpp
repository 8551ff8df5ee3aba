/*
 * Exercises SmtpClient against two kinds of local server. In-process thread servers, one scripted
 * and one hostile, cover reply parsing, STARTTLS handling, authentication failures and time-outs.
 * AioPeer, an aiosmtpd process started through Python, covers full sends over plain, STARTTLS and
 * implicit TLS sessions. Scripted servers record every line they receive, so tests compare the
 * exact commands the client sent. init resets DeployConfig to point tls/caFile at the test CA and
 * clears the shared LogCapture, whose lines are scanned for the password. initTestCase needs
 * python3 and builds the PKI in a temporary folder that every peer uses.
 */
#include "app/DeployConfig.h"
#include "net/EmailAddress.h"
#include "net/MimeHtml.h"
#include "net/MimeMessage.h"
#include "net/SmtpClient.h"
#include "tests/net/MailTestSupport.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

using mailtest::AioPeer;
using mailtest::LogCapture;

namespace {

// One step of a scripted conversation: the command we expect (by prefix)
// and the reply; an empty reply keeps the server silent from then on.
struct Step {
    // Matched with startsWith, so an empty command matches any line. That is how bare Base64
    // credential lines and message data are scripted.
    QByteArray command;
    QByteArray reply;
};

// A loopback SMTP server that follows a script, line by line, in its own
// thread so the blocking client can wait for it. Reply lines are written
// one by one with a pause, so a reader that stops after the first line of a
// multi-line reply is caught.
class ScriptedServer : public QThread {
public:
    // Starts the thread and blocks on m_ready until run() has a listening port, so port() is valid
    // as soon as construction returns.
    ScriptedServer(QByteArray greeting, QList<Step> steps)
        : m_greeting(std::move(greeting)), m_steps(std::move(steps)) {
        start();
        m_ready.acquire();
    }
    // Sets the stop flag and joins. run() checks the flag at each 50 ms wait, so teardown takes
    // about one poll plus any pending write.
    ~ScriptedServer() override {
        m_stop.storeRelease(1);
        wait();
    }
    quint16 port() const { return m_port; }
    // Returns a copy under the mutex, because run() appends from the server thread.
    QList<QByteArray> received() const {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }

protected:
    // Serves a single connection. Every received line is recorded, even when the server stays
    // silent, and the script only advances on a matching line.
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        while (!server.hasPendingConnections()) {
            if (m_stop.loadAcquire())
                return;
            server.waitForNewConnection(50);
        }
        QTcpSocket* socket = server.nextPendingConnection();
        write(socket, m_greeting);
        int next = 0;
        // An empty greeting makes the server silent from the start, so the client never sees a
        // 220.
        bool silent = m_greeting.isEmpty();
        while (!m_stop.loadAcquire() && socket->state() == QAbstractSocket::ConnectedState) {
            if (!socket->canReadLine()) {
                socket->waitForReadyRead(50);
                continue;
            }
            const QByteArray line = socket->readLine().trimmed();
            {
                QMutexLocker lock(&m_mutex);
                m_received << line;
            }
            if (silent)
                continue;
            // A line that is out of script, including any line after the last step, gets a 500
            // reply without advancing the script.
            if (next >= m_steps.size() || !line.startsWith(m_steps.at(next).command)) {
                write(socket, "500 unexpected command\r\n");
                continue;
            }
            const QByteArray reply = m_steps.at(next++).reply;
            // An empty reply makes every later line go unanswered, which is how a missing reply is
            // staged.
            silent = reply.isEmpty();
            write(socket, reply);
        }
    }

private:
    // Splits on '\n' and sends each piece with its own flush, keeping the '\r' that is already in
    // it. The pause applies only when the split gives more than two pieces. "250-a\r\n250 b\r\n"
    // splits into three and is paced, while a one-line reply splits into two and goes out at once.
    static void write(QTcpSocket* socket, const QByteArray& reply) {
        const QList<QByteArray> lines = reply.split('\n');
        for (const QByteArray& line : lines) {
            // Skips the empty piece left after the final '\n', so nothing extra is sent.
            if (line.isEmpty())
                continue;
            socket->write(line + '\n');
            socket->flush();
            socket->waitForBytesWritten(1000);
            if (lines.size() > 2)
                QThread::msleep(40);
        }
    }

    QByteArray m_greeting;
    QList<Step> m_steps;
    quint16 m_port = 0;
    // Released once in run() after listen, which unblocks the constructor.
    QSemaphore m_ready;
    // Written by the owning thread and polled by run(), with acquire and release ordering between
    // the two.
    QAtomicInt m_stop{0};
    mutable QMutex m_mutex;
    QList<QByteArray> m_received;
};

// A server that greets in a way no reply may take: "250-" lines one by one
// without end, one line that never ends, or one over-long line. It gives up
// after kHostileSeconds so that a client without bounds fails the test
// instead of hanging it.
class HostileGreeter : public QThread {
public:
    enum Mode { Trickle, Endless, LongLine };
    // The server stops sending after this many seconds from accept. A client without its own bound
    // then ends the test in about this time instead of hanging.
    static constexpr int kHostileSeconds = 8;

    // Like ScriptedServer, returns only once run() has a port.
    explicit HostileGreeter(Mode mode) : m_mode(mode) {
        start();
        m_ready.acquire();
    }
    ~HostileGreeter() override {
        m_stop.storeRelease(1);
        wait();
    }
    quint16 port() const { return m_port; }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        while (!server.hasPendingConnections()) {
            if (m_stop.loadAcquire())
                return;
            server.waitForNewConnection(50);
        }
        QTcpSocket* socket = server.nextPendingConnection();
        QElapsedTimer t;
        t.start();
        if (m_mode == LongLine) {
            // The 220 line carries 5000 'x' bytes before its CRLF, so only its length can make a
            // client fail it.
            socket->write("220 " + QByteArray(5000, 'x') + "\r\n");
            socket->waitForBytesWritten(1000);
        }
        // Endless mode writes 64 KiB chunks of 'x' with no line end at all.
        const QByteArray chunk(64 * 1024, 'x');
        while (!m_stop.loadAcquire() && socket->state() == QAbstractSocket::ConnectedState &&
               t.elapsed() < kHostileSeconds * 1000) {
            if (m_mode == Trickle) {
                // One continuation line every 100 ms: each arrives well within the client's
                // time-out, but the reply never ends.
                socket->write("220-still greeting\r\n");
                socket->waitForBytesWritten(100);
                QThread::msleep(100);
            } else if (m_mode == Endless) {
                socket->write(chunk);
                socket->waitForBytesWritten(100);
                QThread::msleep(10);
            } else {
                // Everything after the long greeting is answered as a
                // server would, so only the long line can fail the client.
                socket->waitForReadyRead(50);
                // Answers each complete line the client sends with "250 ok".
                while (socket->canReadLine()) {
                    socket->readLine();
                    socket->write("250 ok\r\n");
                    socket->waitForBytesWritten(100);
                }
            }
        }
    }

private:
    Mode m_mode;
    quint16 m_port = 0;
    QSemaphore m_ready;
    QAtomicInt m_stop{0};
};

// Turns each smtpError emission's first argument into an int, so it compares with the QList<int>
// data columns. This needs the registration done in initTestCase.
QList<int> errorsOf(const QSignalSpy& spy) {
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).value<SmtpClient::SmtpError>();
    return out;
}

// Binds an ephemeral port and closes it again, so a connect there is refused unless something else
// takes the port in between.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Used both as the credentials sent and as text the logs must never contain, raw or in Base64.
const QByteArray kUser = "repair@korvex.test";
const QByteArray kPassword = "s3cret-Pass";

} // namespace

// Lets QList<Step> be used as a QTest data column.
Q_DECLARE_METATYPE(Step)

class TestSmtpClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void multiLineReply_data();
    void multiLineReply();
    void startTls_data();
    void startTls();
    void authRejected_data();
    void authRejected();
    void responseTimeout_data();
    void responseTimeout();
    void connectionRefused();
    void hostileReply_data();
    void hostileReply();
    void sendThroughPeer_data();
    void sendThroughPeer();
    void untrustedCertificate_data();
    void untrustedCertificate();

private:
    // Keeps the PKI files on disk for the whole test case.
    QTemporaryDir m_tmp;
    mailtest::TestPki m_pki;
};

void TestSmtpClient::initTestCase() {
    // Registered so QSignalSpy can hold SmtpError arguments and errorsOf can read them back.
    qRegisterMetaType<SmtpClient::SmtpError>();
    LogCapture::instance().install();
    QVERIFY2(!mailtest::python().isEmpty(), "needs python3 with aiosmtpd (Debian package python3-aiosmtpd)");
    QVERIFY(m_tmp.isValid());
    QString error;
    QVERIFY2(m_pki.create(m_tmp.path(), &error), qPrintable(error));
}

void TestSmtpClient::init() {
    // Clearing first stops mail/caFile, mail/allowUnverifiedPlain and the other CA set by one row
    // from leaking into the next.
    DeployConfig::instance().clear();
    DeployConfig::instance().set(QStringLiteral("tls/caFile"), m_pki.caCert);
    LogCapture::instance().clear();
}

void TestSmtpClient::multiLineReply_data() {
    QTest::addColumn<QByteArray>("ehloReply");
    QTest::newRow("continuation lines") << QByteArray("250-peer.test greets you\r\n250-SIZE 1000000\r\n"
                                                      "250-8BITMIME\r\n250 AUTH PLAIN LOGIN\r\n");
    // The final line is a bare "250" with no text after the code.
    QTest::newRow("last line without text") << QByteArray("250-peer.test\r\n250-AUTH PLAIN\r\n250\r\n");
    // Lines end with LF alone, not CRLF.
    QTest::newRow("LF line ends") << QByteArray("250-peer.test\n250-AUTH PLAIN\n250 HELP\n");
}

void TestSmtpClient::multiLineReply() {
    QFETCH(QByteArray, ehloReply);
    // Only the whole EHLO reply followed by 235 to AUTH makes login succeed;
    // a client that stops early reads "250-..." as the answer to AUTH.
    ScriptedServer server("220 peer.test ESMTP\r\n",
                          {{"EHLO ", ehloReply}, {"AUTH PLAIN ", "235 2.7.0 OK\r\n"}});
    // TcpConnection against a server that offers no STARTTLS, so no upgrade is attempted.
    SmtpClient client(QStringLiteral("127.0.0.1"), server.port(), SmtpClient::TcpConnection);
    client.setName(QStringLiteral("korvex-pc"));
    QVERIFY(client.connectToHost());
    // connectToHost ends on the EHLO exchange, so the last code is that reply's.
    QCOMPARE(client.getResponseCode(), 250);
    // The kept text has one line end per reply line. The first row has four, so the text must keep
    // all four lines.
    QCOMPARE(client.getResponseText().count(QLatin1Char('\n')), ehloReply.count('\n'));
    QVERIFY(client.login(QString::fromUtf8(kUser), QString::fromUtf8(kPassword)));
    const QList<QByteArray> received = server.received();
    // Exactly EHLO and AUTH: login sent nothing more and did not repeat EHLO.
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0), QByteArray("EHLO korvex-pc"));
    QVERIFY(received.at(1).startsWith("AUTH PLAIN "));
}

void TestSmtpClient::startTls_data() {
    QTest::addColumn<SmtpClient::ConnectionType>("type");
    QTest::addColumn<QByteArray>("ehloReply");
    QTest::addColumn<QByteArray>("startTlsReply");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<QList<QByteArray>>("commands");

    const QByteArray offers = "250-peer.test\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n";
    const QByteArray plainOnly = "250-peer.test\r\n250 AUTH PLAIN\r\n";
    // Commands expected when the client stops after STARTTLS. EHLO carries "localhost" because no
    // name is set.
    const QList<QByteArray> upTo = {"EHLO localhost", "STARTTLS"};
    QTest::newRow("TLS type, 454 to STARTTLS")
        << SmtpClient::TlsConnection << offers << QByteArray("454 4.7.0 TLS not available\r\n") << false
        << QList<int>{SmtpClient::ServerError} << upTo;
    // The client still sends STARTTLS when the EHLO reply lacks it. This row expects a 5xx answer
    // to be reported as ClientError, while the 454 in the first row is a ServerError.
    QTest::newRow("TLS type, server without STARTTLS")
        << SmtpClient::TlsConnection << plainOnly << QByteArray("502 5.5.1 unknown command\r\n") << false
        << QList<int>{SmtpClient::ClientError} << upTo;
    // A plain-type client upgrades when STARTTLS is offered, and a refused upgrade must fail the
    // connect rather than fall back to plain.
    QTest::newRow("plain type, offered STARTTLS refused")
        << SmtpClient::TcpConnection << offers << QByteArray("454 4.7.0 TLS not available\r\n") << false
        << QList<int>{SmtpClient::ServerError} << upTo;
    // With no STARTTLS step scripted, the session stays on EHLO and succeeds with no error.
    QTest::newRow("plain type, plain server") << SmtpClient::TcpConnection << plainOnly << QByteArray()
                                              << true << QList<int>{} << QList<QByteArray>{"EHLO localhost"};
}

void TestSmtpClient::startTls() {
    QFETCH(SmtpClient::ConnectionType, type);
    QFETCH(QByteArray, ehloReply);
    QFETCH(QByteArray, startTlsReply);
    QFETCH(bool, connected);
    QFETCH(QList<int>, errors);
    QFETCH(QList<QByteArray>, commands);

    QList<Step> steps{{"EHLO ", ehloReply}};
    // A STARTTLS step is scripted only for rows that give a reply to it.
    if (!startTlsReply.isEmpty())
        steps.append({"STARTTLS", startTlsReply});
    ScriptedServer server("220 peer.test ESMTP\r\n", steps);
    SmtpClient client(QStringLiteral("127.0.0.1"), server.port(), type);
    // One second keeps any unexpected wait short.
    client.setResponseTimeout(1000);
    QSignalSpy spy(&client, &SmtpClient::smtpError);
    QCOMPARE(client.connectToHost(), connected);
    QCOMPARE(errorsOf(spy), errors);
    // After a failed upgrade the credentials must not follow in clear.
    if (!connected)
        QVERIFY(!client.login(QString::fromUtf8(kUser), QString::fromUtf8(kPassword)));
    // Nothing after STARTTLS may be recorded, so the failed login did not send AUTH.
    QCOMPARE(server.received(), commands);
}

void TestSmtpClient::authRejected_data() {
    QTest::addColumn<SmtpClient::AuthMethod>("method");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QList<int>>("errors");
    // The Base64 argument of each command after EHLO; a null entry is not checked.
    QTest::addColumn<QList<QByteArray>>("decoded");

    // The single argument must decode to NUL, user, NUL, password.
    QTest::newRow("PLAIN, 535") << SmtpClient::AuthPlain
                                << QList<Step>{{"AUTH PLAIN ", "535 5.7.8 bad credentials\r\n"}}
                                << QList<int>{SmtpClient::ClientError, SmtpClient::AuthenticationFailedError}
                                << QList<QByteArray>{QByteArray(1, '\0') + kUser + '\0' + kPassword};
    // The empty-command steps match the bare Base64 lines for user and password. The first
    // expected entry is null because "AUTH LOGIN" carries no argument.
    QTest::newRow("LOGIN, 535 after the password")
        << SmtpClient::AuthLogin
        << QList<Step>{{"AUTH LOGIN", "334 VXNlcm5hbWU6\r\n"},
                       {"", "334 UGFzc3dvcmQ6\r\n"},
                       {"", "535 5.7.8 bad credentials\r\n"}}
        << QList<int>{SmtpClient::ClientError, SmtpClient::AuthenticationFailedError}
        << QList<QByteArray>{QByteArray(), kUser, kPassword};
    // The server refuses the mechanism outright, and the client must report the same pair of
    // errors.
    QTest::newRow("LOGIN not offered")
        << SmtpClient::AuthLogin << QList<Step>{{"AUTH LOGIN", "504 5.5.4 unrecognised\r\n"}}
        << QList<int>{SmtpClient::ClientError, SmtpClient::AuthenticationFailedError}
        << QList<QByteArray>{QByteArray()};
}

void TestSmtpClient::authRejected() {
    QFETCH(SmtpClient::AuthMethod, method);
    QFETCH(QList<Step>, steps);
    QFETCH(QList<int>, errors);
    QFETCH(QList<QByteArray>, decoded);

    // Prepended so each row scripts only what follows EHLO.
    steps.prepend({"EHLO ", "250-peer.test\r\n250 AUTH PLAIN LOGIN\r\n"});
    ScriptedServer server("220 peer.test ESMTP\r\n", steps);
    SmtpClient client(QStringLiteral("127.0.0.1"), server.port());
    client.setUser(QString::fromUtf8(kUser));
    client.setPassword(QString::fromUtf8(kPassword));
    client.setAuthMethod(method);
    QVERIFY(client.connectToHost());
    // Created after connectToHost so only errors raised by login are counted.
    QSignalSpy spy(&client, &SmtpClient::smtpError);
    QVERIFY(!client.login());
    QCOMPARE(errorsOf(spy), errors);

    // mid(1) drops the EHLO line, aligning received commands with the decoded list.
    const QList<QByteArray> received = server.received().mid(1);
    QCOMPARE(received.size(), decoded.size());
    for (int i = 0; i < received.size(); ++i) {
        if (!decoded.at(i).isNull())
            QCOMPARE(QByteArray::fromBase64(received.at(i).split(' ').last()), decoded.at(i));
    }
    // Both the raw password and its Base64 form are searched, since LOGIN sends it Base64-encoded.
    for (const QString& line : LogCapture::instance().lines()) {
        QVERIFY2(!line.contains(QString::fromUtf8(kPassword)), qPrintable(line));
        QVERIFY2(!line.contains(QString::fromLatin1(kPassword.toBase64())), qPrintable(line));
    }
}

void TestSmtpClient::responseTimeout_data() {
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QList<Step>>("steps");
    // Names the call expected to hit the time-out: connect, login or send.
    QTest::addColumn<QString>("operation");

    const Step ehlo{"EHLO ", "250-peer.test\r\n250 AUTH PLAIN\r\n"};
    // The server stays silent from accept, so no greeting ever arrives.
    QTest::newRow("no greeting") << QByteArray() << QList<Step>{} << "connect";
    QTest::newRow("no reply to EHLO")
        << QByteArray("220 peer.test\r\n") << QList<Step>{{"EHLO ", ""}} << "connect";
    // The reply stops after two continuation lines. The client must time out waiting for the final
    // line instead of taking a "250-" line as complete.
    QTest::newRow("unfinished multi-line reply")
        << QByteArray("220 peer.test\r\n")
        << QList<Step>{{"EHLO ", "250-peer.test\r\n250-SIZE 10\r\n"}, {"", ""}} << "connect";
    // The "AUTH " prefix matches whatever mechanism the client picks; the empty reply then
    // silences the server.
    QTest::newRow("no reply to AUTH")
        << QByteArray("220 peer.test\r\n") << QList<Step>{ehlo, {"AUTH ", ""}} << "login";
    // The empty step matches the first data line and silences the server, so the reply after the
    // data never comes.
    QTest::newRow("no reply after the data") << QByteArray("220 peer.test\r\n")
                                             << QList<Step>{ehlo,
                                                            {"MAIL FROM: <s@korvex.test>", "250 OK\r\n"},
                                                            {"RCPT TO: <a@korvex.test>", "250 OK\r\n"},
                                                            {"DATA", "354 go ahead\r\n"},
                                                            {"", ""}}
                                             << "send";
}

void TestSmtpClient::responseTimeout() {
    QFETCH(QByteArray, greeting);
    QFETCH(QList<Step>, steps);
    QFETCH(QString, operation);

    ScriptedServer server(greeting, steps);
    SmtpClient client(QStringLiteral("127.0.0.1"), server.port());
    const int timeout = 400;
    client.setResponseTimeout(timeout);
    // For login and send, connecting happens before the timer starts, so only the operation under
    // test is timed.
    if (operation != QLatin1String("connect"))
        QVERIFY(client.connectToHost());

    // Built for every row but used only by the send row.
    MimeMessage message;
    message.setSender(EmailAddress(QStringLiteral("s@korvex.test")));
    message.addRecipient(EmailAddress(QStringLiteral("a@korvex.test")));
    MimeHtml html(QStringLiteral("<p>x</p>"));
    message.addPart(&html);

    QSignalSpy spy(&client, &SmtpClient::smtpError);
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    if (operation == QLatin1String("connect"))
        ok = client.connectToHost();
    else if (operation == QLatin1String("login"))
        ok = client.login(QStringLiteral("u"), QStringLiteral("p"));
    else
        ok = client.sendMail(message);
    const qint64 elapsed = timer.elapsed();
    QVERIFY(!ok);
    QCOMPARE(errorsOf(spy), QList<int>{SmtpClient::ResponseTimeoutError});
    // Allows 50 ms early and up to 3 s late. With 400 ms, any elapsed time from 350 to 3399 ms
    // passes.
    QVERIFY2(elapsed >= timeout - 50 && elapsed < timeout + 3000, qPrintable(QString::number(elapsed)));
}

void TestSmtpClient::hostileReply_data() {
    // Carried as int because Mode is not a registered metatype.
    QTest::addColumn<int>("mode");
    QTest::newRow("one continuation line per 100 ms") << int(HostileGreeter::Trickle);
    QTest::newRow("one endless line") << int(HostileGreeter::Endless);
    QTest::newRow("one 5000-byte line") << int(HostileGreeter::LongLine);
}

void TestSmtpClient::hostileReply() {
    QFETCH(int, mode);
    // Brace initialisation avoids the parse in which parentheses would declare a function taking a
    // Mode named mode.
    HostileGreeter server{HostileGreeter::Mode(mode)};
    SmtpClient client(QStringLiteral("127.0.0.1"), server.port());
    const int timeout = 1000;
    client.setResponseTimeout(timeout);
    QSignalSpy spy(&client, &SmtpClient::smtpError);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!client.connectToHost());
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(errorsOf(spy), QList<int>{SmtpClient::ResponseTimeoutError});
    // The whole reply is bounded by one time-out, whatever the server sends.
    QVERIFY2(elapsed < timeout + 1500, qPrintable(QString::number(elapsed)));
    // Whatever arrives, the kept reply text never exceeds MaxReplyBytes.
    QVERIFY(client.getResponseText().size() <= SmtpClient::MaxReplyBytes);
}

void TestSmtpClient::connectionRefused() {
    SmtpClient client(QStringLiteral("127.0.0.1"), closedPort());
    client.setConnectionTimeout(2000);
    QSignalSpy spy(&client, &SmtpClient::smtpError);
    QVERIFY(!client.connectToHost());
    // A refused connection is reported as ConnectionTimeoutError; there is no separate error kind
    // for it.
    QCOMPARE(errorsOf(spy), QList<int>{SmtpClient::ConnectionTimeoutError});
}

void TestSmtpClient::sendThroughPeer_data() {
    // Handed to AioPeer to choose whether it runs plain, with STARTTLS or with implicit TLS.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<SmtpClient::ConnectionType>("type");
    QTest::addColumn<SmtpClient::AuthMethod>("method");
    QTest::addColumn<bool>("encrypted");
    // Mail settings: "ca" trusts the peer's CA through mail/caFile while
    // tls/caFile names another; "plain" also allows the plain session.
    QTest::addColumn<QString>("mailSettings");

    QTest::newRow("plain, AUTH PLAIN")
        << "plain" << SmtpClient::TcpConnection << SmtpClient::AuthPlain << false << "";
    QTest::newRow("plain, AUTH LOGIN")
        << "plain" << SmtpClient::TcpConnection << SmtpClient::AuthLogin << false << "";
    QTest::newRow("STARTTLS") << "starttls" << SmtpClient::TlsConnection << SmtpClient::AuthPlain << true << "";
    // A plain-type client upgrades when the peer offers STARTTLS, so the session is encrypted.
    QTest::newRow("STARTTLS offered to a plain connection")
        << "starttls" << SmtpClient::TcpConnection << SmtpClient::AuthLogin << true << "";
    QTest::newRow("implicit TLS") << "tls" << SmtpClient::SslConnection << SmtpClient::AuthPlain << true << "";
    QTest::newRow("STARTTLS, CA from mail/caFile")
        << "starttls" << SmtpClient::TcpConnection << SmtpClient::AuthPlain << true << "ca";
    // The peer's certificate cannot be verified against the other CA, and
    // mail/allowUnverifiedPlain lets the client continue unencrypted, so encrypted is false.
    QTest::newRow("STARTTLS unverifiable, plain session allowed")
        << "starttls-optional" << SmtpClient::TcpConnection << SmtpClient::AuthLogin << false << "plain";
}

void TestSmtpClient::sendThroughPeer() {
    QFETCH(QString, mode);
    QFETCH(SmtpClient::ConnectionType, type);
    QFETCH(SmtpClient::AuthMethod, method);
    QFETCH(bool, encrypted);
    QFETCH(QString, mailSettings);
    // Any mail setting points tls/caFile at the other CA, so only the mail/ keys can make
    // verification or plain fallback succeed.
    if (!mailSettings.isEmpty())
        DeployConfig::instance().set(QStringLiteral("tls/caFile"), m_pki.otherCaCert);
    if (mailSettings == QLatin1String("ca"))
        DeployConfig::instance().set(QStringLiteral("mail/caFile"), m_pki.caCert);
    if (mailSettings == QLatin1String("plain"))
        DeployConfig::instance().set(QStringLiteral("mail/allowUnverifiedPlain"), QStringLiteral("true"));

    QTemporaryDir dir;
    AioPeer peer(mode, m_pki, dir.path(), QString::fromUtf8(kUser), QString::fromUtf8(kPassword));
    // A zero port means the peer did not start; its log is shown in the failure.
    QVERIFY2(peer.port() != 0, qPrintable(peer.log()));

    // The non-ASCII subject must survive header encoding and decoding.
    const QString subject = QStringLiteral("Korvex科技 维修申请: #12");
    // Lines starting with "." and a lone "." must arrive as they are.
    const QString body = QStringLiteral("<html><body>\r\n<p>型号: K8 — 固件 1.2</p>\r\n.\r\n..two\r\n"
                                        ".hidden\r\n<p>end</p></body></html>");
    MimeMessage message;
    message.setSender(EmailAddress(QString::fromUtf8(kUser), QStringLiteral("张三")));
    message.addRecipient(EmailAddress(QStringLiteral("service1@korvex.test"), QStringLiteral("After-sales")));
    message.addRecipient(EmailAddress(QStringLiteral("service2@korvex.test")));
    message.addRecipient(EmailAddress(QStringLiteral("lead@korvex.test"), QStringLiteral("Lead")),
                         MimeMessage::Cc);
    // A Bcc address must reach the envelope only, never the message headers.
    message.addRecipient(EmailAddress(QStringLiteral("archive@korvex.test")), MimeMessage::Bcc);
    message.setSubject(subject);
    MimeHtml html;
    html.setHtml(body);
    message.addPart(&html);

    SmtpClient client(QStringLiteral("127.0.0.1"), peer.port(), type);
    client.setUser(QString::fromUtf8(kUser));
    client.setPassword(QString::fromUtf8(kPassword));
    client.setAuthMethod(method);
    QSignalSpy spy(&client, &SmtpClient::smtpError);
    QVERIFY2(client.connectToHost(), qPrintable(client.getResponseText() + peer.log()));
    QVERIFY2(client.login(), qPrintable(client.getResponseText()));
    QVERIFY2(client.sendMail(message), qPrintable(client.getResponseText()));
    // Quit comes before the error check, so errors raised during quit are counted too.
    client.quit();
    QCOMPARE(errorsOf(spy), QList<int>{});

    // The whole trimmed file is parsed as a single object, which holds only while the peer records
    // one login.
    const QJsonObject auth =
        QJsonDocument::fromJson(peer.file(QStringLiteral("auth.jsonl")).trimmed()).object();
    QCOMPARE(auth.value(QStringLiteral("mechanism")).toString(),
             method == SmtpClient::AuthPlain ? QStringLiteral("PLAIN") : QStringLiteral("LOGIN"));
    QCOMPARE(auth.value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(auth.value(QStringLiteral("tls")).toBool(), encrypted);

    const QJsonObject envelope = QJsonDocument::fromJson(peer.file(QStringLiteral("msg-1.json"))).object();
    QCOMPARE(envelope.value(QStringLiteral("mail_from")).toString(), QString::fromUtf8(kUser));
    // Envelope recipients arrive in order To, To, Cc, Bcc, the Bcc address included.
    QCOMPARE(envelope.value(QStringLiteral("rcpt_tos")).toArray(),
             (QJsonArray{"service1@korvex.test", "service2@korvex.test", "lead@korvex.test",
                         "archive@korvex.test"}));
    QCOMPARE(envelope.value(QStringLiteral("tls")).toBool(), encrypted);

    QString error;
    const QJsonObject parsed = mailtest::parseMessage(peer.file(QStringLiteral("msg-1.eml")), &error);
    QVERIFY2(!parsed.isEmpty(), qPrintable(error));
    QCOMPARE(parsed.value(QStringLiteral("from")).toArray(),
             (QJsonArray{QJsonArray{QStringLiteral("张三"), QString::fromUtf8(kUser)}}));
    QCOMPARE(parsed.value(QStringLiteral("to")).toArray(),
             (QJsonArray{QJsonArray{"After-sales", "service1@korvex.test"},
                         QJsonArray{"", "service2@korvex.test"}}));
    QCOMPARE(parsed.value(QStringLiteral("cc")).toArray(),
             (QJsonArray{QJsonArray{"Lead", "lead@korvex.test"}}));
    // No Bcc header may appear, and the next line checks the raw message for the address too.
    for (const QJsonValue& name : parsed.value(QStringLiteral("header_names")).toArray())
        QVERIFY(name.toString().compare(QLatin1String("Bcc"), Qt::CaseInsensitive) != 0);
    QVERIFY(!peer.file(QStringLiteral("msg-1.eml")).contains("archive@korvex.test"));
    QCOMPARE(parsed.value(QStringLiteral("subject")).toString(), subject);
    const QJsonArray parts = parsed.value(QStringLiteral("parts")).toArray();
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.at(0).toObject().value(QStringLiteral("content_type")).toString(),
             QStringLiteral("text/html"));
    // The decoded payload must equal the body, including the lines starting with ".". This shows
    // any dot-stuffing was undone on the way.
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(
                 parts.at(0).toObject().value(QStringLiteral("payload")).toString().toLatin1())),
             body);

    // AUTH PLAIN's full Base64 argument is also searched for, since it embeds the password.
    const QString plainCredentials =
        QString::fromLatin1((QByteArray(1, '\0') + kUser + '\0' + kPassword).toBase64());
    for (const QString& line : LogCapture::instance().lines()) {
        QVERIFY2(!line.contains(QString::fromUtf8(kPassword)), qPrintable(line));
        QVERIFY2(!line.contains(QString::fromLatin1(kPassword.toBase64())), qPrintable(line));
        QVERIFY2(!line.contains(plainCredentials), qPrintable(line));
    }
}

void TestSmtpClient::untrustedCertificate_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<SmtpClient::ConnectionType>("type");
    QTest::addColumn<QList<int>>("errors");
    // Only implicit TLS reports the certificate failure through smtpError; the STARTTLS rows fail
    // the connect with no signal.
    QTest::newRow("implicit TLS") << "tls" << SmtpClient::SslConnection
                                  << QList<int>{SmtpClient::ConnectionTimeoutError};
    QTest::newRow("STARTTLS") << "starttls" << SmtpClient::TlsConnection << QList<int>{};
    QTest::newRow("STARTTLS offered to a plain connection")
        << "starttls" << SmtpClient::TcpConnection << QList<int>{};
    QTest::newRow("optional STARTTLS, plain session not allowed")
        << "starttls-optional" << SmtpClient::TcpConnection << QList<int>{};
    // The "+plain" suffix turns on mail/allowUnverifiedPlain, but a TlsConnection client must
    // still refuse the unverifiable upgrade.
    QTest::newRow("STARTTLS required by the client, plain session allowed")
        << "starttls-optional+plain" << SmtpClient::TlsConnection << QList<int>{};
}

void TestSmtpClient::untrustedCertificate() {
    QFETCH(QString, mode);
    QFETCH(SmtpClient::ConnectionType, type);
    QFETCH(QList<int>, errors);

    // Another CA is trusted, not the one that signed the server's certificate.
    DeployConfig::instance().set(QStringLiteral("tls/caFile"), m_pki.otherCaCert);
    if (mode.endsWith(QLatin1String("+plain"))) {
        // Removes the six characters of "+plain" before the mode reaches AioPeer.
        mode.chop(6);
        DeployConfig::instance().set(QStringLiteral("mail/allowUnverifiedPlain"), QStringLiteral("true"));
    }
    QTemporaryDir dir;
    AioPeer peer(mode, m_pki, dir.path(), QString::fromUtf8(kUser), QString::fromUtf8(kPassword));
    QVERIFY2(peer.port() != 0, qPrintable(peer.log()));

    SmtpClient client(QStringLiteral("127.0.0.1"), peer.port(), type);
    QSignalSpy spy(&client, &SmtpClient::smtpError);
    QVERIFY(!client.connectToHost());
    QCOMPARE(errorsOf(spy), errors);
    // A login after the failed connect must also fail.
    QVERIFY(!client.login(QString::fromUtf8(kUser), QString::fromUtf8(kPassword)));
    // The certificate failure must be logged under this text.
    QVERIFY(!LogCapture::instance().find(QStringLiteral("smtp ssl errors")).isEmpty());
    // An empty auth log shows no credentials reached the peer.
    QVERIFY(peer.file(QStringLiteral("auth.jsonl")).isEmpty());
}

// Runs without a GUI application; SmtpClient and the servers need only QCoreApplication.
QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
