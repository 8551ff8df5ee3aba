#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// The program's start to its first window loads no library it only needs
// later: libcurl (uploads and web service calls) and the media libraries
// (the help video module) come with their first use. The dynamic loader
// lists every file it maps (LD_DEBUG=files, glibc).
class TestStartLibraries : public QObject {
    Q_OBJECT
    QSet<QString> loaded;
    QString output;

private slots:
    void initTestCase() {
#ifndef Q_OS_LINUX
        QSKIP("the loader's file list is a glibc feature");
#endif
        QTemporaryDir root;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KORVEX_DATA_ROOT"), root.path());
        env.insert(QStringLiteral("KORVEX_FORCE_ONLINE"), QStringLiteral("0"));
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVEX_BINARY_DIR "/korvex-assistant"), {QStringLiteral("--measure-ms"), QStringLiteral("0")});
        QVERIFY2(p.waitForFinished(60000), "the program did not end");
        output = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString trace = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(output.contains(QLatin1String("first-window")), qPrintable(output + trace.right(2000)));
        const QRegularExpression file(QStringLiteral("file=(\\S+) \\[0\\];  (needed|dynamically loaded) by"));
        for (auto it = file.globalMatch(trace); it.hasNext();)
            loaded << QDir(it.next().captured(1)).dirName();
        // The trace is really there: the toolkit itself is listed.
        QVERIFY2(loaded.contains(QStringLiteral("libQt5Widgets.so.5")), qPrintable(trace.left(2000)));
    }

    void notAtStart_data() {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("libcurl") << "libcurl";
        QTest::newRow("its TLS and Kerberos") << "libgnutls";
        QTest::newRow("its LDAP") << "libldap";
        QTest::newRow("media") << "libQt5Multimedia";
        QTest::newRow("sound") << "libpulse";
        QTest::newRow("help video module") << "korvex_helpvideo";
    }
    void notAtStart() {
        QFETCH(QString, prefix);
        for (const QString& name : qAsConst(loaded))
            QVERIFY2(!name.startsWith(prefix), qPrintable(name + QStringLiteral(" loaded at start")));
    }
};

QTEST_GUILESS_MAIN(TestStartLibraries)
#include "tst_startlibraries.moc"
