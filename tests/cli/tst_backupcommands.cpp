/*
 * Runs the command-line tool's backup command as a separate process against a simulated
 * transmitter, then reads the resulting model file back with ModelFile. initTestCase must run
 * first. It prepares the server directory and catalogue, then writes the state file (modelCount 3,
 * modelLength 400, systemDataLength 200) that every call through cli passes after --simulate.
 */
#include "model/ModelFile.h"
#include "tests/support/CliRunner.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

// korvex-cli backup against a virtual transmitter given as a state file.
class TestCliBackupCommands : public QObject {
    Q_OBJECT
    CliRunner runner;
    QString state;

    // Each run sets KORVEX_SIMULATED_TIME=1 in the child's environment and allows 60 seconds. The
    // state path comes right after --simulate, so the test's own arguments follow it.
    CliRunner::Run cli(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEX_SIMULATED_TIME"), QStringLiteral("1"));
        return runner.run(QStringList{QStringLiteral("--simulate"), state} + args, 60000, env);
    }

private slots:
    void initTestCase() {
        QVERIFY(runner.isValid());
        QVERIFY(runner.makeServerDir());
        QVERIFY(runner.copyCatalogue());
        const QJsonObject s{
            {QStringLiteral("receiver"), QJsonObject{{QStringLiteral("present"), false}}},
            {QStringLiteral("modelMemory"), QJsonObject{{QStringLiteral("modelCount"), 3},
                                                        {QStringLiteral("modelLength"), 400},
                                                        {QStringLiteral("systemDataLength"), 200}}}};
        state = runner.write(QStringLiteral("tx.json"), QJsonDocument(s).toJson());
    }

    void backupIntoDirectory_data() {
        QTest::addColumn<bool>("ownDirectory");
        QTest::newRow("given directory") << true;
        QTest::newRow("data tree") << false;
    }
    // A dated model file holding every model and the system data.
    void backupIntoDirectory() {
        QFETCH(bool, ownDirectory);
        // With no directory argument the backup must land in the Backup folder under the server
        // directory; with one, it must land in the given directory.
        const QString dir = ownDirectory ? runner.path(QStringLiteral("mine")) : runner.serverDir() + QStringLiteral("Backup");
        QStringList args{QStringLiteral("--json"), QStringLiteral("backup")};
        if (ownDirectory)
            args << dir;
        const CliRunner::Run r = cli(args);
        QVERIFY2(r.code == 0, qPrintable(r.errText()));
        const QString file = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("file")).toString();
        QCOMPARE(QDir::cleanPath(QFileInfo(file).absolutePath()), QDir::cleanPath(dir));
        // The file name must start with KX-8_ and end with eight digits, a dash, six digits and
        // .kvdll; the file path is printed on mismatch.
        QVERIFY2(QRegularExpression(QStringLiteral("^KX-8_.*_\\d{8}-\\d{6}\\.kvdll$")).match(QFileInfo(file).fileName()).hasMatch(),
                 qPrintable(file));
        ModelFile model;
        QCOMPARE(ModelFile::readFile(file, &model), ModelFile::ReadResult::Ok);
        // The counts follow the state file: three records and 200 bytes of system data.
        QCOMPARE(model.records.size(), 3);
        QCOMPARE(model.systemData.size(), 200);
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("two directories") << QStringList{"backup", "a", "b"} << 2;
        // In refusals, @FILE@ is replaced by the state file's path, giving an existing regular
        // file where a directory is expected.
        QTest::newRow("a file as directory") << QStringList{"backup", "@FILE@"} << 2;
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        args.replaceInStrings(QStringLiteral("@FILE@"), state);
        const CliRunner::Run r = cli(args);
        // Both rows must exit with code 2 and write something to stderr.
        QCOMPARE(r.code, code);
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliBackupCommands)
#include "tst_backupcommands.moc"
