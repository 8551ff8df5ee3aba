/*
 * Checks the day-file log that sits behind the program's message handler. Messages routed through
 * DebugOutput land in a file named for the current date under the data tree's Log folder, each
 * line starting with its time and the message type in brackets. Only the fourteen newest day files
 * are kept, and other files in the folder are left alone. Lines written before a folder is known
 * wait in a bounded buffer. A configured password is masked before it reaches the file or the
 * forwarded output. All tests share the LogFile singleton and a global capture list, so cleanup
 * resets them after each test.
 */
#include "app/DebugOutput.h"
#include "app/DeployConfig.h"
#include "app/LogFile.h"
#include "data/DataManager.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every text the capture handler received, in arrival order; the tests read it to see what
// DebugOutput passed on to the handler that was installed before it.
QStringList g_forwarded;
// Installed before DebugOutput so that it becomes the earlier handler that DebugOutput may forward
// to; it keeps only the text and ignores type and context.
void captureHandler(QtMsgType, const QMessageLogContext&, const QString& text) { g_forwarded << text; }
} // namespace

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function: it removes the process-wide handler and detaches the
    // singleton from a temporary folder that is already gone, so no test's state reaches the next
    // one.
    void cleanup() {
        qInstallMessageHandler(nullptr);
        LogFile::instance().setDirectory(QString());
        g_forwarded.clear();
    }

    // The program's messages, including those from before the data tree was
    // known, land in today's file of the tree's Log folder.
    void runWritesToTodaysFile() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Makes DataManager build its tree, and with it the Log folder, inside the temporary root.
        Platform::setDocumentsOverride(root.path());
        qInstallMessageHandler(&captureHandler);
        // The value 1 is not the debugger request, yet the lines below must still reach both the
        // log file and the captured earlier handler.
        DebugOutput::installIfRequested(1);
        DebugOutput::installIfRequested(1); // a second install must not loop into itself
        // Logged before initDirectories sets the log folder, so the line must be buffered and
        // written later, ahead of the warning as the indexOf check requires.
        qDebug() << "before the tree" << 41;
        DataManager* dm = DataManager::instance();
        dm->initDirectories(false);
        qWarning().noquote() << "device operation failed: no reply to 0x6f";
        // Once the handler is removed nothing reaches the file, which shows the log is fed only
        // through the installed handler.
        qInstallMessageHandler(nullptr);
        qDebug() << "after the handler is gone";

        const QString path = QDir(dm->logDirectory).filePath(LogFile::fileNameFor(QDate::currentDate()));
        const QString text = QString::fromUtf8(TestSupport::readFile(path));
        QVERIFY2(text.contains(QLatin1String("[0] before the tree 41\n")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("[1] device operation failed: no reply to 0x6f\n")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("after the handler is gone")));
        QVERIFY(text.indexOf(QLatin1String("before the tree")) < text.indexOf(QLatin1String("device operation")));
        // Each line starts with its time of day.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[")).match(text).hasMatch());
        // Without the debugger request the messages still reach the output they had before.
        QVERIFY(g_forwarded.contains(QLatin1String("device operation failed: no reply to 0x6f")));
        // The settings file shares the folder and is no log.
        QVERIFY(!LogFile::files(dm->logDirectory).contains(QStringLiteral("setting.ini")));
        Platform::setDocumentsOverride(QString());
    }

    // firstKept is the index of the oldest surviving day, with fourteen newest kept: for example
    // 30 old files plus 1 written make 31 days, indexes 0 to 16 are removed and 17 to 30 remain.
    void retention_data() {
        QTest::addColumn<int>("onDisk");  // day files present from earlier runs
        QTest::addColumn<int>("written"); // further days this log writes
        QTest::addColumn<int>("firstKept");
        QTest::newRow("13 days") << 0 << 13 << 0;
        QTest::newRow("14 days, all kept") << 0 << 14 << 0;
        QTest::newRow("15th day removes the oldest") << 0 << 15 << 1;
        QTest::newRow("three weeks") << 0 << 21 << 7;
        QTest::newRow("earlier runs' files count") << 14 << 1 << 1;
        QTest::newRow("many old files at once") << 30 << 1 << 17;
    }
    void retention() {
        QFETCH(int, onDisk);
        QFETCH(int, written);
        QFETCH(int, firstKept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDate first(2026, 2, 20); // crosses the end of February
        for (int i = 0; i < onDisk; ++i)
            QVERIFY(TestSupport::writeFile(dir.filePath(LogFile::fileNameFor(first.addDays(i))), "old\n"));
        // Neither this file nor the .log file below has a day-file name, so pruning must leave
        // both in place.
        QVERIFY(TestSupport::writeFile(dir.filePath(QStringLiteral("setting.ini")), "[system]\nkey=1\n"));
        QVERIFY(TestSupport::writeFile(dir.filePath(QStringLiteral("korvex-notes.log")), "not a day\n"));

        LogFile log;
        log.setDirectory(dir.path());
        // Each write carries its own timestamp at noon, so every iteration opens a new day file
        // and can trigger pruning.
        for (int i = onDisk; i < onDisk + written; ++i)
            log.write(QStringLiteral("day %1").arg(i), QDateTime(first.addDays(i), QTime(12, 0)));

        QStringList expected;
        for (int i = firstKept; i < onDisk + written; ++i)
            expected << LogFile::fileNameFor(first.addDays(i));
        // files() must list only day files, oldest first, because expected is built in ascending
        // day order.
        QCOMPARE(LogFile::files(dir.path()), expected);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("setting.ini"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("korvex-notes.log"))));
        const QString last = dir.filePath(LogFile::fileNameFor(first.addDays(onDisk + written - 1)));
        // The newest file keeps the last line, so pruning never deletes the file currently being
        // written.
        QVERIFY(TestSupport::readFile(last).endsWith(QStringLiteral("day %1\n").arg(onDisk + written - 1).toUtf8()));
    }

    void lateLinesBounded() {
        QTemporaryDir dir;
        LogFile log;
        for (int i = 0; i < LogFile::MaxPendingLines + 5; ++i)
            log.write(QStringLiteral("line %1").arg(i));
        log.setDirectory(dir.path());
        const QString text =
            QString::fromUtf8(TestSupport::readFile(dir.filePath(LogFile::fileNameFor(QDate::currentDate()))));
        QVERIFY(text.contains(QLatin1String("(5 earlier lines were not kept)")));
        QVERIFY(text.contains(QStringLiteral("line %1\n").arg(LogFile::MaxPendingLines - 1)));
        QVERIFY(!text.contains(QStringLiteral("line %1\n").arg(LogFile::MaxPendingLines)));
    }

    void secretNeverWritten_data() {
        QTest::addColumn<bool>("debugger");
        QTest::newRow("debugger output") << true;
        QTest::newRow("standard output") << false;
    }
    // Runs both with and without debugger output. The password must be masked in every form: as a
    // separate argument, inside a query string where it becomes ***, and twice in a row.
    void secretNeverWritten() {
        QFETCH(bool, debugger);
        const QString secret = QStringLiteral("Pw-9f3c1e7a");
        DeployConfig::instance().set(QStringLiteral("db/password"), secret);
        QTemporaryDir dir;
        LogFile::instance().setDirectory(dir.path());
        qInstallMessageHandler(&captureHandler);
        // Only the value 3 selects debugger output, and the return value reports that choice.
        QVERIFY(DebugOutput::installIfRequested(debugger ? 3 : 1) == debugger);
        qDebug() << "connecting with" << secret;
        qWarning().noquote() << QStringLiteral("GET /login?pwd=%1&user=a").arg(secret);
        qCritical().nospace() << secret << secret;
        qInstallMessageHandler(nullptr);

        const QByteArray text = TestSupport::readFile(dir.filePath(LogFile::fileNameFor(QDate::currentDate())));
        QVERIFY(text.contains("GET /login?pwd=***&user=a"));
        QVERIFY(!text.contains(secret.toUtf8()));
        for (const QString& forwarded : qAsConst(g_forwarded))
            QVERIFY2(!forwarded.contains(secret), qPrintable(forwarded));
        // In debugger mode nothing is passed on to the earlier handler; in the other mode every
        // message is.
        QCOMPARE(g_forwarded.isEmpty(), debugger);
        // DeployConfig is a singleton that outlives this test, so the password is cleared here.
        DeployConfig::instance().set(QStringLiteral("db/password"), QString());
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
