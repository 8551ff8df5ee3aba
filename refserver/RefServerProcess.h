#pragma once

// Starts korvex-refserver as a child process on a free loopback port, for
// tests. Header-only so that any test can include it without linking the
// server's sources.
//
//   RefServerProcess server;
//   QVERIFY2(server.start(), qPrintable(server.errorText()));
//   QUrl url(server.baseUrl() + "files/catalogue/OnlineDevice.ini");

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

class RefServerProcess {
public:
    ~RefServerProcess() { stop(); }

    // The server binary: $KORVEX_REFSERVER, else <build>/refserver/korvex-refserver
    // with <build> from $KORVEX_BINARY_DIR or the KORVEX_BINARY_DIR definition.
    static QString executable() {
        const QString env = qEnvironmentVariable("KORVEX_REFSERVER");
        if (!env.isEmpty())
            return env;
        QString build = qEnvironmentVariable("KORVEX_BINARY_DIR");
#ifdef KORVEX_BINARY_DIR
        if (build.isEmpty())
            build = QStringLiteral(KORVEX_BINARY_DIR);
#endif
        return build + QStringLiteral("/refserver/korvex-refserver");
    }

    // The sample data set shipped in the source tree.
    static QString sampleDataDir() {
#ifdef KORVEX_SOURCE_DIR
        return QStringLiteral(KORVEX_SOURCE_DIR "/refserver/data");
#else
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../refserver/data");
#endif
    }

    // Tests drive the server through its hooks and control requests, so
    // they are on unless switched off here before start().
    void setTestHooks(bool on) { m_testHooks = on; }

    // extraArgs: e.g. {"--set", "geo/countryCode=US", "--upload-dir", dir}.
    bool start(const QString& dataDir = sampleDataDir(), const QStringList& extraArgs = {}, int timeoutMs = 10000) {
        stop();
        m_error.clear();
        m_output.clear();
        m_process.reset(new QProcess);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Under AddressSanitizer keep freed chunks from piling up in quarantine,
        // so memory measurements of the server stay meaningful.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=1"));
        m_process->setProcessEnvironment(env);
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir,
                         QStringLiteral("--quiet")};
        if (m_testHooks)
            args << QStringLiteral("--test-hooks");
        args << extraArgs;
        m_process->start(executable(), args);
        if (!m_process->waitForStarted(timeoutMs)) {
            m_error = QStringLiteral("cannot start %1: %2").arg(executable(), m_process->errorString());
            return false;
        }
        static const QRegularExpression re(QStringLiteral("listening on (http://127\\.0\\.0\\.1:(\\d+)/)"));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            m_process->waitForReadyRead(100);
            m_output += m_process->readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(m_output));
            if (m.hasMatch()) {
                m_base = m.captured(1);
                m_port = m.captured(2).toUShort();
                return true;
            }
            if (m_process->state() == QProcess::NotRunning)
                break;
        }
        m_error = QStringLiteral("server did not come up: ") + QString::fromUtf8(m_process->readAllStandardError());
        stop();
        return false;
    }

    // SIGTERM, then wait; returns the exit code (-1 when it had to be killed).
    int stop(int timeoutMs = 5000) {
        if (!m_process)
            return -1;
        int rc = -1;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(timeoutMs)) {
                m_process->kill();
                m_process->waitForFinished(timeoutMs);
            } else if (m_process->exitStatus() == QProcess::NormalExit) {
                rc = m_process->exitCode();
            }
        } else if (m_process->exitStatus() == QProcess::NormalExit) {
            rc = m_process->exitCode();
        }
        m_process.reset();
        m_port = 0;
        m_base.clear();
        return rc;
    }

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT/": the web service, file server and table
    // service base; the geolocation host is the same without the slash.
    QString baseUrl() const { return m_base; }
    QString errorText() const { return m_error; }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
    QString m_base;
    quint16 m_port = 0;
    QString m_error;
    bool m_testHooks = true;
};
