#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

class QSslSocket;
class MimeMessage;

// A small blocking SMTP client. Every call waits on the caller's thread for
// at most the connection or response time-out, returns false on the first
// unexpected reply and reports the cause through smtpError().
//
// Certificates are always verified; an extra trusted CA comes from the
// deployment key mail/caFile (else tls/caFile). A plain connection whose
// server offers STARTTLS is upgraded before anything else is sent; only
// when mail/allowUnverifiedPlain is on does a plain connection whose upgrade
// failed certificate verification start over and stay plain.
//
// The response time-out bounds a whole reply, however many lines it has;
// a reply line longer than MaxReplyLineBytes, or a reply longer than
// MaxReplyBytes, fails with ResponseTimeoutError like a reply that never
// ends.
class SmtpClient : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxReplyLineBytes = 2048;
    static constexpr int MaxReplyBytes = 64 * 1024;

    enum ConnectionType { TcpConnection = 0, SslConnection = 1, TlsConnection = 2 };
    Q_ENUM(ConnectionType)
    enum AuthMethod { AuthPlain = 0, AuthLogin = 1 };
    Q_ENUM(AuthMethod)
    enum SmtpError {
        ConnectionTimeoutError = 0,
        ResponseTimeoutError = 1,
        AuthenticationFailedError = 2,
        ServerError = 3, // reply 400-499
        ClientError = 4  // reply 500-599
    };
    Q_ENUM(SmtpError)

    explicit SmtpClient(const QString& host = QStringLiteral("localhost"), int port = 25,
                        ConnectionType connectionType = TcpConnection, QObject* parent = nullptr);
    ~SmtpClient() override;

    QString getHost() const { return m_host; }
    int getPort() const { return m_port; }
    ConnectionType getConnectionType() const { return m_connectionType; }

    void setName(const QString& name);
    QString getName() const { return m_name; }
    void setUser(const QString& user) { m_user = user; }
    QString getUser() const { return m_user; }
    void setPassword(const QString& password) { m_password = password; }
    void setAuthMethod(AuthMethod method) { m_authMethod = method; }
    AuthMethod getAuthMethod() const { return m_authMethod; }
    void setConnectionTimeout(int msec) { m_connectionTimeout = msec; }
    int getConnectionTimeout() const { return m_connectionTimeout; }
    void setResponseTimeout(int msec) { m_responseTimeout = msec; }
    int getResponseTimeout() const { return m_responseTimeout; }

    // The last reply: all of its lines, and its code.
    QString getResponseText() const { return m_responseText; }
    int getResponseCode() const { return m_responseCode; }

    bool connectToHost();
    bool login();
    bool login(const QString& user, const QString& password, AuthMethod method = AuthPlain);
    bool sendMail(const MimeMessage& message);
    void quit();

signals:
    void smtpError(SmtpClient::SmtpError e);

public slots:
    void socketStateChanged(QAbstractSocket::SocketState state);
    void socketError(QAbstractSocket::SocketError error);

private:
    // Thrown by the waits below and caught by every public operation.
    class ResponseTimeoutException {};

    void sendMessage(const QByteArray& text, const QByteArray& logText = QByteArray());
    void waitForResponse();
    bool openSession(bool upgrade);
    bool connectSocket();
    bool sayHello();
    bool expectCode(int code);
    bool startTls();
    bool offersStartTls() const;
    void applyTlsConfiguration();
    static QByteArray toDataLines(const QByteArray& text);

    QSslSocket* m_socket;
    QString m_host;
    int m_port;
    ConnectionType m_connectionType;
    QString m_name = QStringLiteral("localhost");
    QString m_user;
    QString m_password;
    AuthMethod m_authMethod = AuthPlain;
    int m_connectionTimeout = 5000;
    int m_responseTimeout = 5000;
    QString m_responseText;
    int m_responseCode = 0;
    bool m_certificateRefused = false; // the last handshake failed on the certificate
};
