/*
 * Talks SMTP over one QSslSocket with blocking waits, so it blocks the calling thread.
 * connectToHost opens the socket, reads the 220 greeting and sends EHLO. For a TlsConnection, or a
 * plain one whose EHLO reply lists STARTTLS, it then upgrades the connection and greets again.
 * login and sendMail follow on the same socket, and quit ends it. Every command goes through
 * sendMessage and every reply through waitForResponse, which leaves the last code and text in
 * m_responseCode and m_responseText for the next check. Timeouts and malformed replies throw
 * ResponseTimeoutException, which each public step catches and turns into false; error kinds are
 * also emitted as smtpError.
 */
#include "net/SmtpClient.h"

#include "app/DeployConfig.h"
#include "net/EmailAddress.h"
#include "net/MimeMessage.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>

// SslConnection encrypts from the first byte, TlsConnection always upgrades with STARTTLS, and
// TcpConnection upgrades only when the server offers it.
SmtpClient::SmtpClient(const QString& host, int port, ConnectionType connectionType, QObject* parent)
    : QObject(parent), m_socket(new QSslSocket(this)), m_host(host), m_port(port),
      m_connectionType(connectionType) {
    // One socket type for all three kinds: a plain connection may have to
    // turn encrypted when the server offers STARTTLS.
    connect(m_socket, &QAbstractSocket::stateChanged, this, &SmtpClient::socketStateChanged);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &SmtpClient::socketError);
    // SSL errors are only logged here; nothing ignores them. A verification failure therefore
    // still ends the handshake.
    connect(m_socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
            [](const QList<QSslError>& errors) {
                QStringList texts;
                for (const QSslError& e : errors)
                    texts << e.errorString();
                qDebug() << "smtp ssl errors : " << texts.join(QStringLiteral(", "));
            });
}

SmtpClient::~SmtpClient() {
    // abort drops the connection at once, without sending QUIT.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

// The name goes into a command line of its own.
void SmtpClient::setName(const QString& name) {
    m_name = EmailAddress::stripLineBreaks(name);
}

void SmtpClient::applyTlsConfiguration() {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    const DeployConfig& config = DeployConfig::instance();
    // mail/caFile is used first, with tls/caFile as its fallback. If both are empty, only the
    // default CA certificates are trusted.
    const QString caFile = config.value(QStringLiteral("mail/caFile"), config.value(QStringLiteral("tls/caFile")));
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            qWarning().noquote() << "smtp tls ca file unreadable : " << caFile
                                 << "(mail/caFile or tls/caFile names no PEM certificate)";
        // Adding an empty list leaves the default set unchanged, so for an unreadable file the
        // warning is the only effect.
        conf.addCaCertificates(extra);
    }
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->setSslConfiguration(conf);
    // The server certificate must name m_host, also when a plain connection is upgraded later.
    m_socket->setPeerVerifyName(m_host);
}

bool SmtpClient::connectSocket() {
    // Each attempt starts from a closed socket, a blank reply and a cleared refusal flag. The
    // fallback in connectToHost therefore sees nothing left over from the first attempt.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_responseText.clear();
    m_responseCode = 0;
    m_certificateRefused = false;
    applyTlsConfiguration();

    bool connected;
    // For SslConnection, the wait covers the whole handshake, not only the TCP connection.
    if (m_connectionType == SslConnection) {
        m_socket->connectToHostEncrypted(m_host, static_cast<quint16>(m_port));
        connected = m_socket->waitForEncrypted(m_connectionTimeout);
    } else {
        m_socket->connectToHost(m_host, static_cast<quint16>(m_port));
        connected = m_socket->waitForConnected(m_connectionTimeout);
    }
    if (!connected) {
        qDebug() << "smtp connect failed : " << m_host << m_port << m_socket->errorString();
        // Any failure to connect or to finish the handshake is reported as ConnectionTimeoutError,
        // whatever the socket's own error was.
        emit smtpError(ConnectionTimeoutError);
    }
    return connected;
}

bool SmtpClient::connectToHost() {
    if (!connectSocket())
        return false;
    bool ok = false;
    try {
        ok = openSession(true);
    } catch (const ResponseTimeoutException&) {
        ok = false;
    }
    // A half-opened session is closed, so nothing sent later can travel
    // over a connection whose upgrade failed.
    if (!ok)
        m_socket->abort();

    // The operator may accept a plain session with a server whose
    // certificate cannot be verified; it is never the default.
    if (!ok && m_certificateRefused && m_connectionType == TcpConnection &&
        DeployConfig::instance().boolValue(QStringLiteral("mail/allowUnverifiedPlain"), false)) {
        qWarning().noquote() << "smtp: server certificate not verified, continuing without encryption"
                             << "(mail/allowUnverifiedPlain)";
        // This is a new connection, and openSession(false) skips the optional STARTTLS upgrade.
        // Only a TcpConnection reaches this path.
        if (!connectSocket())
            return false;
        try {
            ok = openSession(false);
        } catch (const ResponseTimeoutException&) {
            ok = false;
        }
        if (!ok)
            m_socket->abort();
    }
    return ok;
}

bool SmtpClient::openSession(bool upgrade) {
    // The greeting must be 220. waitForResponse may throw here; the callers in connectToHost catch
    // it.
    waitForResponse();
    if (m_responseCode != 220) {
        emit smtpError(ServerError);
        return false;
    }
    if (!sayHello())
        return false;
    // upgrade false turns off only the optional STARTTLS of a plain connection; a TlsConnection
    // upgrades either way.
    if (m_connectionType == TlsConnection || (upgrade && m_connectionType == TcpConnection && offersStartTls()))
        return startTls();
    return true;
}

bool SmtpClient::sayHello() {
    sendMessage("EHLO " + m_name.toUtf8());
    waitForResponse();
    // The EHLO reply must be 250. Its text, kept in m_responseText, is what offersStartTls reads
    // next.
    return expectCode(250);
}

bool SmtpClient::expectCode(int code) {
    if (m_responseCode == code)
        return true;
    // 4xx and 5xx were reported by waitForResponse; anything else is reported here.
    if (m_responseCode < 400 || m_responseCode > 599)
        emit smtpError(ServerError);
    return false;
}

bool SmtpClient::offersStartTls() const {
    // EHLO reply lines look like "250-STARTTLS" or "250 STARTTLS". mid(4) drops the code and its
    // separator before the case-insensitive compare.
    const QStringList lines = m_responseText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (line.mid(4).trimmed().compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SmtpClient::startTls() {
    sendMessage("STARTTLS");
    waitForResponse();
    if (!expectCode(220))
        return false;
    // Anything already received was sent before encryption and could be a
    // forged reply meant to be read as if it came through the secure channel.
    if (m_socket->bytesAvailable() > 0) {
        qDebug() << "smtp unexpected data before encryption";
        return false;
    }
    bool certificateError = false;
    // certificateError is captured by reference. The connection is removed before the function
    // returns, so the lambda never outlives the variable.
    const QMetaObject::Connection watch = connect(m_socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors),
                                                  this, [&certificateError] { certificateError = true; });
    m_socket->startClientEncryption();
    const bool encrypted = m_socket->waitForEncrypted(m_connectionTimeout);
    disconnect(watch);
    if (!encrypted) {
        // Only a failed handshake that raised SSL errors sets m_certificateRefused, which the
        // plain fallback requires. A timeout or a reset leaves it false.
        m_certificateRefused = certificateError;
        qDebug() << "smtp starttls failed : " << m_socket->errorString();
        return false;
    }
    // A second EHLO goes over the encrypted channel, and its reply replaces the plain one in
    // m_responseText.
    return sayHello();
}

bool SmtpClient::login() {
    return login(m_user, m_password, m_authMethod);
}

bool SmtpClient::login(const QString& user, const QString& password, AuthMethod method) {
    try {
        // AUTH LOGIN needs 334 after the command and after the user name, then 235 after the
        // password. Any other code ends with AuthenticationFailedError.
        if (method == AuthLogin) {
            sendMessage("AUTH LOGIN");
            waitForResponse();
            if (m_responseCode != 334) {
                emit smtpError(AuthenticationFailedError);
                return false;
            }
            // The second argument keeps the credentials out of the debug log.
            sendMessage(user.toUtf8().toBase64(), "<user>");
            waitForResponse();
            if (m_responseCode != 334) {
                emit smtpError(AuthenticationFailedError);
                return false;
            }
            sendMessage(password.toUtf8().toBase64(), "<password>");
            waitForResponse();
        } else {
            // AUTH PLAIN sends an empty authorisation identity, NUL, the user, NUL and the
            // password, all as one Base64 argument.
            const QByteArray credentials = '\0' + user.toUtf8() + '\0' + password.toUtf8();
            sendMessage("AUTH PLAIN " + credentials.toBase64(), "AUTH PLAIN <credentials>");
            waitForResponse();
        }
        if (m_responseCode != 235) {
            emit smtpError(AuthenticationFailedError);
            return false;
        }
    } catch (const ResponseTimeoutException&) {
        return false;
    }
    return true;
}

bool SmtpClient::sendMail(const MimeMessage& message) {
    try {
        // A refusal returns false without any smtpError of its own; only the 4xx and 5xx codes
        // reported by waitForResponse are signalled.
        sendMessage("MAIL FROM: <" + message.getSender().getAddress().toUtf8() + '>');
        waitForResponse();
        if (m_responseCode != 250)
            return false;

        for (const MimeMessage::RecipientType type : {MimeMessage::To, MimeMessage::Cc, MimeMessage::Bcc}) {
            for (const EmailAddress& rcpt : message.getRecipients(type)) {
                // Bcc addresses are named in the envelope like To and Cc. The first recipient not
                // answered with 250 ends the mail.
                sendMessage("RCPT TO: <" + rcpt.getAddress().toUtf8() + '>');
                waitForResponse();
                if (m_responseCode != 250)
                    return false;
            }
        }

        sendMessage("DATA");
        waitForResponse();
        if (m_responseCode != 354)
            return false;

        QByteArray data = toDataLines(message.render());
        // The line break ending the text is also the first half of the end mark.
        if (!data.endsWith("\r\n"))
            data += "\r\n";
        // sendMessage adds the last CRLF, so the data always ends in CRLF "." CRLF.
        data += '.';
        // Only the size is logged, not the message text.
        sendMessage(data, "<message, " + QByteArray::number(data.size()) + " bytes>");
        waitForResponse();
        if (m_responseCode != 250)
            return false;
    } catch (const ResponseTimeoutException&) {
        return false;
    }
    return true;
}

QByteArray SmtpClient::toDataLines(const QByteArray& text) {
    // Lines end in CRLF only: servers that also end lines at a lone LF or CR
    // would otherwise see a different end of data than we mean. A leading
    // "." is doubled so no line of the text can end the data early.
    QByteArray out;
    // The reserve leaves room for growth from CRLF conversion and doubled dots; the buffer grows
    // further if needed.
    out.reserve(text.size() + text.size() / 64 + 4);
    bool lineStart = true;
    const int n = text.size();
    const char* p = text.constData();
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        // A lone CR, a lone LF and a CR LF pair each become one CRLF; for example, "a\rb\nc\r\nd"
        // becomes "a\r\nb\r\nc\r\nd".
        if (c == '\r' || c == '\n') {
            out.append("\r\n", 2);
            if (c == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            lineStart = true;
            continue;
        }
        // A line starting ".x" is sent as "..x", and the receiving server removes one dot.
        if (lineStart && c == '.')
            out.append('.');
        out.append(c);
        lineStart = false;
    }
    return out;
}

void SmtpClient::quit() {
    try {
        // No reply is awaited. A send on a closed socket throws, and that exception is swallowed
        // here.
        sendMessage("QUIT");
    } catch (const ResponseTimeoutException&) {
    }
    // Only a socket that is still connected is closed gracefully.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
}

void SmtpClient::sendMessage(const QByteArray& text, const QByteArray& logText) {
    qDebug() << "smtp command : " << (logText.isEmpty() ? text : logText);
    // A socket that is not connected is reported as a response timeout and thrown like one.
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        emit smtpError(ResponseTimeoutError);
        throw ResponseTimeoutException();
    }
    m_socket->write(text);
    m_socket->write("\r\n", 2);
    QElapsedTimer timer;
    timer.start();
    // The whole write shares one deadline of m_responseTimeout, which shrinks as the bytes go out.
    while (m_socket->bytesToWrite() > 0) {
        const qint64 left = m_responseTimeout - timer.elapsed();
        if (left <= 0 || !m_socket->waitForBytesWritten(static_cast<int>(left))) {
            qDebug() << "smtp write timed out : " << m_socket->errorString();
            emit smtpError(ResponseTimeoutError);
            throw ResponseTimeoutException();
        }
    }
}

void SmtpClient::waitForResponse() {
    // One deadline for the whole reply: a server that trickles "250-" lines
    // must not keep the client waiting for ever.
    QElapsedTimer timer;
    timer.start();
    QByteArray text;
    auto fail = [&](const char* why) {
        qDebug() << "smtp response failed : " << why;
        // Unlike the plain timeout below, fail also aborts the socket, so no later command can
        // read the rest of an oversized reply.
        m_responseText = QString::fromUtf8(text.left(MaxReplyLineBytes));
        m_socket->abort();
        emit smtpError(ResponseTimeoutError);
        throw ResponseTimeoutException();
    };
    for (;;) {
        while (!m_socket->canReadLine()) {
            // An endless line is refused as soon as it is longer than any reply line.
            if (m_socket->bytesAvailable() > MaxReplyLineBytes)
                fail("reply line too long");
            const qint64 left = m_responseTimeout - timer.elapsed();
            if (left <= 0 || !m_socket->waitForReadyRead(static_cast<int>(left))) {
                // Even when the wait reports a timeout, a whole line may already be buffered; that
                // line is still read.
                if (m_socket->canReadLine())
                    break;
                qDebug() << "smtp response timed out";
                m_responseText = QString::fromUtf8(text);
                emit smtpError(ResponseTimeoutError);
                throw ResponseTimeoutException();
            }
        }
        // A line cut off by the size given here has no line end.
        const QByteArray line = m_socket->readLine(MaxReplyLineBytes + 2);
        if (line.size() > MaxReplyLineBytes || !line.endsWith('\n'))
            fail("reply line too long");
        qDebug() << "smtp reply : " << line.trimmed();
        text += line;
        if (text.size() > MaxReplyBytes)
            fail("reply too long");
        // The code is taken from every line, so the last line's code stands. A line that does not
        // start with digits gives 0.
        m_responseCode = line.left(3).toInt();
        // "250-" continues the reply; "250 " and a bare "250" end it.
        if (line.size() < 4 || line.at(3) != '-')
            break;
    }
    m_responseText = QString::fromUtf8(text);
    // 4xx emits ServerError and 5xx emits ClientError. The code itself is left for the caller to
    // check.
    if (m_responseCode >= 400 && m_responseCode <= 499)
        emit smtpError(ServerError);
    else if (m_responseCode >= 500 && m_responseCode <= 599)
        emit smtpError(ClientError);
}

void SmtpClient::socketStateChanged(QAbstractSocket::SocketState state) {
    qDebug() << "smtp socket state : " << state;
}

void SmtpClient::socketError(QAbstractSocket::SocketError error) {
    qDebug() << "smtp socket error : " << error << m_socket->errorString();
}

