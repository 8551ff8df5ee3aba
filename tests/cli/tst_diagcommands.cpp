/*
 * Runs the diag command, unpacks the gzip tar archive it writes with the system's tar, and checks
 * each part. It checks the version lines, the transmitter identity and link exchanges with and
 * without a simulated transmitter, the redacted settings and deployment configuration, and the
 * newest logs. It also checks that no secret string appears in any byte of any file. initTestCase
 * prepares everything once: a config file passed through KORVEX_CONFIG, a password in the
 * environment, daily logs with secrets in clear, and a setting.ini in the Log folder.
 */
#include "app/LogFile.h"
#include "tests/support/CliRunner.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

// diag as users run it: the archive is unpacked with the system's tar, every
// part is looked at, and none of the configured secrets may appear anywhere.
class TestCliDiag : public QObject {
    Q_OBJECT
    CliRunner runner;
    // Environment shared by every diag run. It is built in initTestCase, which must therefore run
    // first.
    QProcessEnvironment env;
    // Each value is planted somewhere in the config, the environment, the logs or the settings;
    // none may reach the archive.
    const QStringList secrets{QStringLiteral("DbPw-7781x"), QStringLiteral("Tok-55aa91"),
                              QStringLiteral("EnvPw-1234q"), QStringLiteral("SmsKey-0042")};
    const QDate firstLogDay{2026, 11, 1};
    // Nine daily logs are more than a week's worth, so at least one older day exists to be
    // dropped.
    static constexpr int LogFiles = 9;

    QString logDir() const { return runner.serverDir() + QStringLiteral("Log/"); }

    // Unpacks the archive; returns the unpacked folder (empty on failure).
    static QString unpack(const QString& archive, const QString& into) {
        QDir().mkpath(into);
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), archive, QStringLiteral("-C"), into});
        // A timeout after 30 seconds or a non-zero exit from tar returns an empty path, which
        // bundle rejects.
        if (!tar.waitForFinished(30000) || tar.exitCode() != 0)
            return QString();
        // The returned path is the archive's top folder with a trailing slash, so file names can
        // be appended directly.
        return into + QStringLiteral("/korvex-diagnostics/");
    }

private slots:
    void initTestCase() {
        QVERIFY(runner.isValid());
        QVERIFY(runner.makeServerDir());
        QVERIFY(runner.copyCatalogue());
        runner.write(QStringLiteral("plain.json"), "{}");
        const QString config = runner.write(QStringLiteral("korvex.ini"),
                                            "[db]\nhost=127.0.0.1\npassword=DbPw-7781x\n"
                                            "[upload]\ntoken=Tok-55aa91\n[sms]\naccessKey=SmsKey-0042\n"
                                            "region=cn-hangzhou\n");
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEX_CONFIG"), config);
        env.insert(QStringLiteral("KORVEX_MAIL_PASSWORD"), QStringLiteral("EnvPw-1234q"));
        // Logs from earlier runs, some written before the secrets were
        // configured (so still in clear), and a settings file holding one.
        for (int i = 0; i < LogFiles; ++i)
            QVERIFY(TestSupport::writeFile(logDir() + LogFile::fileNameFor(firstLogDay.addDays(i)),
                                           QStringLiteral("10:00:00.000 [0] day %1 login with DbPw-7781x\n"
                                                          "10:00:01.000 [0] upload token Tok-55aa91\n")
                                               .arg(i)
                                               .toUtf8()));
        QVERIFY(TestSupport::writeFile(logDir() + QStringLiteral("setting.ini"),
                                       "[system]\nkey=0\nuser=13800000000\nshowPwd=1\npwd=kept-out-9\n"
                                       "remarks1=DbPw-7781x\n"));
    }

    void bundle_data() {
        QTest::addColumn<bool>("simulate");
        QTest::newRow("virtual transmitter") << true;
        QTest::newRow("no transmitter") << false;
    }
    void bundle() {
        QFETCH(bool, simulate);
        // The row flag is part of the name, so the two rows write separate archives and unpack
        // into separate folders.
        const QString out = runner.path(QStringLiteral("diag-%1.tar.gz").arg(simulate));
        QStringList args;
        if (simulate)
            args << QStringLiteral("--simulate") << runner.path(QStringLiteral("plain.json"));
        args << QStringLiteral("diag") << out;
        const CliRunner::Run r = runner.run(args, 60000, env);
        QVERIFY2(r.code == 0, qPrintable(r.errText()));

        const QString dir = unpack(out, runner.path(QStringLiteral("unpacked-%1").arg(simulate)));
        QVERIFY(!dir.isEmpty());
        auto read = [&](const QString& name) { return QString::fromUtf8(TestSupport::readFile(dir + name)); };

        const QString versions = read(QStringLiteral("versions.txt"));
        // The version file must name the program with the build's KORVEX_VERSION and the Qt
        // runtime version from qVersion().
        QVERIFY2(versions.contains(QStringLiteral("program: KORVEX Assistant %1").arg(QStringLiteral(KORVEX_VERSION))),
                 qPrintable(versions));
        QVERIFY(versions.contains(QStringLiteral("Qt: %1").arg(QString::fromLatin1(qVersion()))));
        QVERIFY(versions.contains(QLatin1String("system: ")));

        const QString identity = read(QStringLiteral("transmitter.txt"));
        const QString link = read(QStringLiteral("link-exchanges.txt"));
        if (simulate) {
            // The empty plain.json state must produce the simulator's default identity: firmware
            // 1.0.0 and receiver model RX-6B.
            QVERIFY2(identity.contains(QLatin1String("txFirmwareVersion = 1.0.0\n")), qPrintable(identity));
            QVERIFY(identity.contains(QLatin1String("rxModelName = RX-6B\n")));
            QVERIFY(!identity.contains(QLatin1String("no transmitter")));
            // The identity query's exchanges: sent and answered, ending with 0x72(1,2).
            QVERIFY2(link.contains(QLatin1String("write seq")) && link.contains(QLatin1String("cmd 0x6f")),
                     qPrintable(link));
            // The two spaces after "read" are part of the expected line format.
            QVERIFY(link.contains(QRegularExpression(QStringLiteral("read  seq \\d+ cmd 0x01 "))));
            QVERIFY(link.contains(QRegularExpression(QStringLiteral("write seq \\d+ cmd 0x72 args 1 2 "))));
        } else {
            QVERIFY2(identity.startsWith(QLatin1String("no transmitter identity read in this run")),
                     qPrintable(identity));
            // Without --simulate no device is touched, so the link file holds only this single
            // line.
            QCOMPARE(link, QStringLiteral("no device operation in this run\n"));
        }

        const QString settings = read(QStringLiteral("setting.ini"));
        // Only the pwd value is masked; user passes through. remarks1 also holds a secret, which
        // the byte scan at the end catches.
        QVERIFY2(settings.contains(QLatin1String("user=13800000000")), qPrintable(settings));
        QVERIFY(settings.contains(QLatin1String("pwd=***")));
        QVERIFY(!settings.contains(QLatin1String("kept-out-9")));
        const QString deployment = read(QStringLiteral("deployment.ini"));
        // Non-secret keys stay as written. The config password and the mail password taken from
        // the environment both appear as ***.
        QVERIFY2(deployment.contains(QLatin1String("host=127.0.0.1")), qPrintable(deployment));
        QVERIFY(deployment.contains(QLatin1String("region=cn-hangzhou")));
        QVERIFY(deployment.contains(QLatin1String("password=***")));
        QVERIFY(deployment.contains(QLatin1String("KORVEX_MAIL_PASSWORD=***")));

        // The newest week of logs; older days stay out.
        const QStringList logs = QDir(dir + QStringLiteral("logs")).entryList(QDir::Files, QDir::Name);
        // At least seven logs must be present, the first day must be absent and the last day
        // present, with its secret replaced by ***.
        QVERIFY(logs.size() >= 7);
        QVERIFY(!logs.contains(LogFile::fileNameFor(firstLogDay)));
        QVERIFY(logs.contains(LogFile::fileNameFor(firstLogDay.addDays(LogFiles - 1))));
        QVERIFY(read(QStringLiteral("logs/") + LogFile::fileNameFor(firstLogDay.addDays(LogFiles - 1)))
                    .contains(QStringLiteral("day %1 login with ***").arg(LogFiles - 1)));

        // No secret in any file of the archive, compressed or not.
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QByteArray bytes = TestSupport::readFile(it.next());
            ++files;
            for (const QString& secret : secrets)
                QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(it.filePath() + QLatin1String(": ") + secret));
        }
        // Five fixed files, all read above, plus the logs; any extra file in the archive makes the
        // count fail.
        QCOMPARE(files, 5 + logs.size());
    }

    void refusesAMissingFolder() {
        const CliRunner::Run r =
            runner.run({QStringLiteral("diag"), runner.path(QStringLiteral("no/such/folder/x.tar.gz"))}, 60000, env);
        // An output path inside folders that do not exist gives exit code 1 and "cannot write".
        QCOMPARE(r.code, 1);
        QVERIFY(r.errText().contains(QLatin1String("cannot write")));
    }
};

QTEST_GUILESS_MAIN(TestCliDiag)
#include "tst_diagcommands.moc"
