/*
 * Helpers for mail tests that rely on outside tools, not the code under test. python() finds and
 * caches an interpreter with aiosmtpd, run() executes a tool and uses a null result to mean
 * failure, and parseMessage and sha256Hex use Python's email parser and the openssl tool as
 * independent checks. TestPki creates two CAs and a server certificate signed by the first, and
 * AioPeer starts smtp_peer.py with that certificate and reads the port it prints. LogCapture is a
 * process-wide singleton that keeps every message line for later searching.
 */
#pragma once

// Helpers shared by the mail and text-message tests: the loopback peer
// script, Python's email parser as an independent reader of our messages,
// and a throw-away certificate authority made with the openssl tool.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace mailtest {

// KORVEX_SOURCE_DIR comes from the build; the same script both serves SMTP and parses messages.
inline QString peerScript() {
    return QStringLiteral(KORVEX_SOURCE_DIR "/tests/net/smtp_peer.py");
}

// A Python that can import aiosmtpd: the distribution's interpreter may not
// be the first python3 on PATH.
inline QString python() {
    // The search runs once per process: a failed search leaves found empty and is not retried.
    static QString found;
    static bool searched = false;
    if (searched)
        return found;
    searched = true;
    QStringList candidates;
    // An interpreter named in KORVEX_PYTHON is tried before the fixed candidates.
    if (qEnvironmentVariableIsSet("KORVEX_PYTHON"))
        candidates << qEnvironmentVariable("KORVEX_PYTHON");
    candidates << QStringLiteral("/usr/bin/python3") << QStringLiteral("python3");
    for (const QString& c : candidates) {
        QProcess p;
        p.start(c, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        // A candidate counts only if importing aiosmtpd exits normally with code 0 within 20
        // seconds; one that fails to start or fails the import is passed over.
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            found = c;
            break;
        }
    }
    return found;
}

// Runs a tool to completion; returns its standard output, or a null array on failure.
inline QByteArray run(const QString& program, const QStringList& args, const QByteArray& input = QByteArray(),
                      QString* error = nullptr) {
    QProcess p;
    p.start(program, args);
    // A program that cannot be started within 10 seconds fails with Qt's error text.
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = program + QStringLiteral(": ") + p.errorString();
        return QByteArray();
    }
    if (!input.isEmpty())
        p.write(input);
    // Closing standard input gives the tool end of input, which openssl dgst needs before it
    // prints a digest.
    p.closeWriteChannel();
    // Timing out after 60 seconds, crashing or a nonzero exit is a failure; the error then holds
    // the command line and the tool's standard error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                     QString::fromLocal8Bit(p.readAllStandardError());
        return QByteArray();
    }
    QByteArray out = p.readAllStandardOutput();
    // Success with no output is turned into an empty, non-null array, so isNull() stays a pure
    // failure test as TestPki::create uses it.
    if (out.isNull())
        out = QByteArray("");
    return out;
}

// What Python's email package reads from a message (see smtp_peer.py parse).
inline QJsonObject parseMessage(const QByteArray& message, QString* error = nullptr) {
    // The temporary directory and the message file are removed when the function returns, after
    // the script has read them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("message.eml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(message) != message.size())
        return QJsonObject();
    f.close();
    const QByteArray out = run(python(), {peerScript(), QStringLiteral("parse"), path}, QByteArray(), error);
    // Any failure, including a write error, yields an empty object.
    return QJsonDocument::fromJson(out).object();
}

inline QByteArray sha256Hex(const QByteArray& data) {
    // The digest comes from the openssl tool, not from the library under test.
    const QByteArray out =
        run(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256")}, data);
    // openssl prints a label ending in "= " before the hex digest, so the text after the last '='
    // is taken; on failure the output is empty and so is the result.
    const int eq = out.lastIndexOf('=');
    return out.mid(eq + 1).trimmed();
}

// A test CA and a server certificate for 127.0.0.1 signed by it, plus a
// second, unrelated CA for the "not trusted" cases.
struct TestPki {
    QString caCert;
    QString otherCaCert;
    QString serverCert;
    QString serverKey;

    // Files are written into dir, and the four paths are set only after every openssl step
    // succeeded, so a false return leaves them empty.
    bool create(const QString& dir, QString* error) {
        const QString openssl = QStringLiteral("openssl");
        auto path = [&](const char* name) { return QDir(dir).filePath(QString::fromLatin1(name)); };
        // Each key is a new unencrypted P-256 EC key made by the same req call.
        const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                                   QStringLiteral("-nodes")};
        // Both CAs are self-signed, valid for two days and marked as CAs that may sign
        // certificates; "other-ca" never signs anything.
        for (const char* ca : {"ca", "other-ca"}) {
            const QString name = QString::fromLatin1(ca);
            QStringList args = {QStringLiteral("req"), QStringLiteral("-x509")};
            args << ecKey << QStringLiteral("-keyout") << QDir(dir).filePath(name + QStringLiteral(".key"))
                 << QStringLiteral("-out") << QDir(dir).filePath(name + QStringLiteral(".pem"))
                 << QStringLiteral("-days") << QStringLiteral("2") << QStringLiteral("-subj")
                 << QStringLiteral("/CN=Korvex test ") + name << QStringLiteral("-addext")
                 << QStringLiteral("basicConstraints=critical,CA:TRUE") << QStringLiteral("-addext")
                 << QStringLiteral("keyUsage=critical,keyCertSign,cRLSign");
            if (run(openssl, args, QByteArray(), error).isNull())
                return false;
        }
        QStringList req = {QStringLiteral("req")};
        req << ecKey << QStringLiteral("-keyout") << path("server.key") << QStringLiteral("-out")
            << path("server.csr") << QStringLiteral("-subj") << QStringLiteral("/CN=127.0.0.1");
        if (run(openssl, req, QByteArray(), error).isNull())
            return false;
        QFile ext(path("server.ext"));
        // A failure to open the extension file returns false without setting error.
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "basicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\n"
                  "extendedKeyUsage=serverAuth\n");
        ext.close();
        // -CAcreateserial lets openssl create a serial file next to the CA on this first signing.
        const QStringList sign = {QStringLiteral("x509"),
                                  QStringLiteral("-req"),
                                  QStringLiteral("-in"),
                                  path("server.csr"),
                                  QStringLiteral("-CA"),
                                  path("ca.pem"),
                                  QStringLiteral("-CAkey"),
                                  path("ca.key"),
                                  QStringLiteral("-CAcreateserial"),
                                  QStringLiteral("-out"),
                                  path("server.pem"),
                                  QStringLiteral("-days"),
                                  QStringLiteral("2"),
                                  QStringLiteral("-extfile"),
                                  path("server.ext")};
        if (run(openssl, sign, QByteArray(), error).isNull())
            return false;
        caCert = path("ca.pem");
        otherCaCert = path("other-ca.pem");
        serverCert = path("server.pem");
        serverKey = path("server.key");
        return true;
    }
};

// aiosmtpd run by smtp_peer.py in one of three modes; stops when destroyed.
class AioPeer {
public:
    // The script's standard error goes to peer.log in dir, which log() returns later.
    AioPeer(const QString& mode, const TestPki& pki, const QString& dir, const QString& user,
            const QString& password)
        : m_dir(dir) {
        m_process.setStandardErrorFile(QDir(dir).filePath(QStringLiteral("peer.log")));
        m_process.start(python(), {peerScript(), QStringLiteral("serve"), QStringLiteral("--mode"), mode,
                                   QStringLiteral("--cert"), pki.serverCert, QStringLiteral("--key"),
                                   pki.serverKey, QStringLiteral("--out"), dir, QStringLiteral("--user"),
                                   user, QStringLiteral("--password"), password});
        QElapsedTimer timer;
        timer.start();
        // Waits up to 20 seconds for the script's first line of standard output.
        while (!m_process.canReadLine() && timer.elapsed() < 20000)
            m_process.waitForReadyRead(200);
        const QByteArray line = m_process.readLine().trimmed();
        // Only a first line of the form "PORT <n>" sets the port; anything else leaves 0, which
        // callers treat as a failed start.
        if (line.startsWith("PORT "))
            m_port = static_cast<quint16>(line.mid(5).toUInt());
    }
    // The script gets 10 seconds to exit after its standard input closes, is then killed, and is
    // given 2 more seconds to finish.
    ~AioPeer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    quint16 port() const { return m_port; }
    // Relative to the output directory; an unreadable file gives an empty array.
    QByteArray file(const QString& name) const {
        QFile f(QDir(m_dir).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString log() const { return QString::fromUtf8(file(QStringLiteral("peer.log"))); }

private:
    QProcess m_process;
    QString m_dir;
    quint16 m_port = 0;
};

// Collects every log line of the process so tests can look for secrets.
class LogCapture {
public:
    static LogCapture& instance() {
        static LogCapture capture;
        return capture;
    }
    // The previous handler is kept so non-debug messages still reach it.
    void install() { m_previous = qInstallMessageHandler(&LogCapture::handler); }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }
    QStringList lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    // The first captured line containing needle, or an empty string.
    QString find(const QString& needle) const {
        QMutexLocker lock(&m_mutex);
        for (const QString& l : m_lines)
            if (l.contains(needle))
                return l;
        return QString();
    }

private:
    // Every message is stored whatever its type; only non-debug ones are passed on, and only if a
    // previous handler existed.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        LogCapture& self = instance();
        {
            QMutexLocker lock(&self.m_mutex);
            self.m_lines << text;
        }
        // Debug lines are only collected; everything else still reaches the test log.
        if (type != QtDebugMsg && self.m_previous)
            self.m_previous(type, context, text);
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace mailtest
