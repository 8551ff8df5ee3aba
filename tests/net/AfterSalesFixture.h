/*
 * Brings up the after-sales test environment and points DeployConfig at it. Servers::start reads
 * the database settings the MariaDB fixture wrote to an env file, starts the reference server,
 * builds a throw-away PKI and an aiosmtpd peer that demands STARTTLS, then sets the file, web,
 * mail, TLS and text-message keys to these loopback peers and resets DataManager. Tests then read
 * back what each peer received: mail files in mailDir, SmsPeer::requests, the reference server's
 * state and repair rows from MySQL. stopDatabase and restoreDatabase change only db/port, so
 * restoring needs the port that start() recorded.
 */
#pragma once

// The servers of the after-sales tests: the MariaDB fixture, a reference
// server (table service, uploads, web service), an aiosmtpd peer that
// insists on STARTTLS, and a scripted text-message endpoint.

#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "net/MySQLManager.h"
#include "net/ServiceWorker.h"
#include "platform/Platform.h"
#include "tests/net/MailTestSupport.h"
#include "tests/net/NetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

namespace aftersales {

// Records every request it gets (method, target, body) and answers each
// with a fixed JSON body: the text-message service as the client sees it.
class SmsPeer : public QTcpServer {
public:
    // One parsed HTTP request: the second word of the request line and exactly Content-Length
    // bytes of body.
    struct Request {
        QByteArray target;
        QByteArray body;
    };
    // Port 0 lets the system choose a free loopback port; url() reads it back with serverPort().
    SmsPeer() { listen(QHostAddress::LocalHost, 0); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/v5/tlssmssvr/sendsms").arg(serverPort()); }
    QList<Request> requests;

protected:
    // Each connection gets its own shared buffer, so partial reads of one request accumulate until
    // the head and the whole body have arrived.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QIODevice::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            // Until the blank line that ends the head arrives, nothing can be parsed, so the
            // handler waits for the next readyRead.
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            int length = 0;
            // Header names are compared lower-cased, and mid(15) skips the 15 characters of
            // "content-length:"; with no such header the body length stays 0.
            for (const QByteArray& line : buffer->left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            // Example: a head ending at index 100 with Content-Length 20 needs 124 buffered bytes
            // before the request is recorded.
            if (buffer->size() < end + 4 + length)
                return;
            const QByteArray first = buffer->left(buffer->indexOf('\r'));
            // For "POST /v5/tlssmssvr/sendsms HTTP/1.1" the recorded target is
            // "/v5/tlssmssvr/sendsms"; value(1) gives an empty target if the line has no space.
            requests << Request{first.split(' ').value(1), buffer->mid(end + 4, length)};
            // Clearing lets a later request on the same socket start from an empty buffer, though
            // the reply below closes the connection.
            buffer->clear();
            const QByteArray reply = R"({"result":0,"errmsg":"OK","ext":"","fee":1,"sid":"1"})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                          "Content-Length: " + QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
            socket->disconnectFromHost();
        });
    }
};

// Starts everything and points the deployment configuration at it.
class Servers {
public:
    static constexpr const char* MailUser = "service@korvex.example";
    static constexpr const char* MailPassword = "mail-Secret-42";

    QString error;
    RefServerProcess ref;
    mailtest::TestPki pki;
    QTemporaryDir mailDir;
    QTemporaryDir files;
    std::unique_ptr<mailtest::AioPeer> mail;
    SmsPeer sms;
    QString dbPort;

    // Returns false with the reason in error at the first step that fails; configuration keys set
    // before that point stay set.
    bool start() {
        if (!mailDir.isValid() || !files.isValid())
            return fail(QStringLiteral("no temporary directory"));
        // The env file holds KEY=VALUE lines such as the fixture's KORVEX_DB_PORT, which becomes
        // the key db/port.
        QFile env(QStringLiteral(KORVEX_BINARY_DIR "/mariadb/env"));
        if (!env.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("the mariadb fixture has not started"));
        DeployConfig& config = DeployConfig::instance();
        for (const QByteArray& line : env.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            // Blank lines and lines with no key before '=' are skipped.
            if (eq <= 0)
                continue;
            // The first 10 characters are dropped whether or not the line really starts with the
            // KORVEX_DB_ prefix.
            const QString key = QString::fromUtf8(line.left(eq)).mid(QStringLiteral("KORVEX_DB_").size()).toLower();
            const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
            // Every fixture value except socket is copied under db/, so the client reaches the
            // database through the host and port entries.
            if (key != QLatin1String("socket"))
                config.set(QStringLiteral("db/") + key, value);
            if (key == QLatin1String("port"))
                dbPort = value;
        }
        // The reference server starts before the Python check, so a missing interpreter is
        // reported only after it is already running.
        if (!ref.start())
            return fail(ref.errorText());
        if (mailtest::python().isEmpty())
            return fail(QStringLiteral("no python with aiosmtpd"));
        // create writes its own failure text into error, so fail() is not used here.
        if (!pki.create(mailDir.path(), &error))
            return false;
        mail.reset(new mailtest::AioPeer(QStringLiteral("starttls"), pki, mailDir.path(),
                                         QString::fromLatin1(MailUser), QString::fromLatin1(MailPassword)));
        // AioPeer leaves port 0 when the script never printed its PORT line; the peer log then
        // holds the script's error output.
        if (mail->port() == 0)
            return fail(QStringLiteral("smtp peer did not start: ") + mail->log());
        // File uploads and both web service endpoints all go to the one reference server.
        for (const char* key : {"files/primary", "files/secondary", "web/primary", "web/alternate"})
            config.set(QString::fromLatin1(key), ref.baseUrl());
        config.set(QStringLiteral("upload/token"), QStringLiteral("vsorxr"));
        config.set(QStringLiteral("mail/host"), QStringLiteral("127.0.0.1"));
        config.set(QStringLiteral("mail/port"), QString::number(mail->port()));
        config.set(QStringLiteral("mail/caFile"), pki.caCert);
        // Mail and general TLS both trust only the test CA that signed the peer's certificate.
        config.set(QStringLiteral("tls/caFile"), pki.caCert);
        config.set(QStringLiteral("sms/url"), sms.url());
        config.set(QStringLiteral("sms/appid"), QStringLiteral("1400000001"));
        config.set(QStringLiteral("sms/appkey"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        config.set(QStringLiteral("sms/templateCode"), QStringLiteral("3003"));
        Platform::setOnlineOverride(1);
        // The data store is reset last, after every configuration key already points at the local
        // peers.
        resetStore();
        return true;
    }

    // The catalogue and login values the pages read.
    static void resetStore() {
        DataManager* dm = DataManager::instance();
        dm->reset();
        dm->emailSendUser = QString::fromLatin1(MailUser);
        dm->emailSendPwd = QString::fromLatin1(MailPassword);
        dm->emailGetUsers = QStringList{QStringLiteral("aftersales@korvex.example"),
                                        QStringLiteral("repair@korvex.example")};
        dm->userId = QStringLiteral("1001");
        dm->userName = QStringLiteral("13800000000");
        dm->productModels = QStringList{QStringLiteral("KX-8"), QStringLiteral("KX-12")};
    }

    // Database calls after this are refused at connect time, letting tests exercise the offline
    // path until restoreDatabase.
    void stopDatabase() {
        DeployConfig::instance().set(QStringLiteral("db/port"), QString::number(nettest::closedPort()));
    }
    // Restores the port read from the env file in start(); before start() it is empty.
    void restoreDatabase() { DeployConfig::instance().set(QStringLiteral("db/port"), dbPort); }

    // Returns an empty string if the file cannot be written completely, so callers can test
    // isEmpty().
    QString makeFile(const QString& name, const QByteArray& data) {
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return QString();
        return path;
    }

    // Messages the mail peer stored so far.
    int mailCount() const {
        // The pattern ignores peer.log and the PKI files that share mailDir.
        return QDir(mailDir.path()).entryList({QStringLiteral("msg-*.eml")}, QDir::Files).size();
    }
    QByteArray mailFile(int n, const char* suffix) const {
        // mailFile(3, "eml") reads msg-3.eml; a missing file gives an empty array.
        return mail->file(QStringLiteral("msg-%1.%2").arg(n).arg(QLatin1String(suffix)));
    }
    // The decoded HTML body of message n.
    QString mailHtml(int n) const {
        // The message is read by Python's parser rather than the code under test; the first
        // text/html part's payload is base64-decoded, and an empty string means no such part or a
        // failed parse.
        const QJsonObject parsed = mailtest::parseMessage(mailFile(n, "eml"));
        for (const QJsonValue& part : parsed.value(QStringLiteral("parts")).toArray()) {
            const QJsonObject p = part.toObject();
            if (p.value(QStringLiteral("content_type")).toString() == QLatin1String("text/html"))
                return QString::fromUtf8(QByteArray::fromBase64(p.value(QStringLiteral("payload")).toString().toLatin1()));
        }
        return QString();
    }
    // An unreadable or missing metadata file yields an empty object.
    QJsonObject mailMeta(int n) const { return QJsonDocument::fromJson(mailFile(n, "json")).object(); }

    // The reference server's recorded state (uploads, feedback, tables).
    QJsonObject refState() const {
        // A failed request or a body that is not a JSON object yields an empty object.
        return QJsonDocument::fromJson(BlockingHttp::get(QUrl(ref.baseUrl() + QStringLiteral("_ref/state"))).body)
            .object();
    }

    // Rows stored under a phone number or query code: column -> value lists.
    static QList<QStringList> rows(const QString& key) {
        QList<QStringList> out;
        QSqlQuery q;
        // A failed lookup gives an empty list, the same as a key with no rows.
        if (!MySQLManager::instance()->findRepairRequests(key, q))
            return out;
        while (q.next()) {
            QStringList row;
            // Columns 0 through RepairColumns inclusive are read, each as text.
            for (int i = 0; i <= MySQLManager::RepairColumns; ++i)
                row << q.value(i).toString();
            out << row;
        }
        return out;
    }

    // The same from the after-sales worker, where the pages keep the
    // database connection (a connection belongs to the thread that opened it).
    static QList<QStringList> rowsOnWorker(const QString& key) {
        QList<QStringList> out;
        // The task writes into this frame's out by reference, so drain() must run before out is
        // returned.
        ServiceWorker::post([&out, key] { out = rows(key); });
        ServiceWorker::drain();
        return out;
    }

private:
    // Storing the reason and returning false lets start() report in one statement.
    bool fail(const QString& why) {
        error = why;
        return false;
    }
};

} // namespace aftersales
