/*
 * Feeds the tool state files that each hold one bad member, and checks how the run ends. It must
 * end with status 2 and name that member on stderr. It must also print nothing on stdout, write no
 * --save-state file and finish within ten seconds. The rows cover sizes too large to build,
 * numbers out of range and members of the wrong JSON type.
 */
#include "tests/support/CliRunner.h"

#include <QElapsedTimer>
#include <QtTest>

// State files are the user's input to --simulate: a bad one ends the tool
// with the usage status and the member's name, before anything is built from it.
class TestCliSimulateState : public QObject {
    Q_OBJECT
    CliRunner runner;
    // Numbers each row's state file and saved file, so rows never share a name.
    int m_states = 0;

private slots:
    void initTestCase() { QVERIFY(runner.makeServerDir()); }

    void badStateFileEndsWithTheMembersName_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("member");
        // A modelLength of 2e9 fits in a 32-bit int, but 255 slots of it do not; the member named
        // is modelLength.
        QTest::newRow("255 slots of 2e9 bytes")
            << QByteArray(R"({"modelMemory":{"modelCount":255,"modelLength":2000000000}})")
            << QByteArray("modelMemory.modelLength");
        QTest::newRow("system data of 2e9 bytes") << QByteArray(R"({"modelMemory":{"systemDataLength":2000000000}})")
                                                  << QByteArray("modelMemory.systemDataLength");
        QTest::newRow("1e300") << QByteArray(R"({"faults":{"returnAfterMs":1e300}})") << QByteArray("faults.returnAfterMs");
        QTest::newRow("-1") << QByteArray(R"({"modelMemory":{"modelLength":-1}})") << QByteArray("modelMemory.modelLength");
        QTest::newRow("1e20") << QByteArray(R"({"flash":{"eraseMs":1e20}})") << QByteArray("flash.eraseMs");
        QTest::newRow("usb as a number") << QByteArray(R"({"usb":5})") << QByteArray("usb");
        QTest::newRow("dropEvery as text") << QByteArray(R"({"faults":{"dropEvery":"x"}})") << QByteArray("faults.dropEvery");
    }
    void badStateFileEndsWithTheMembersName() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, member);
        const QString state = runner.write(QStringLiteral("state-%1.json").arg(++m_states), json);
        const QString saved = runner.path(QStringLiteral("saved-%1.json").arg(m_states));
        QElapsedTimer timer;
        timer.start();
        const CliRunner::Run r =
            runner.run({QStringLiteral("--simulate"), state, QStringLiteral("--save-state"), saved, QStringLiteral("info")},
                       30000);
        QCOMPARE(r.code, 2);
        // The spaces around the name make it match as a whole word, so a longer member name that
        // merely contains it does not pass.
        QVERIFY2(r.err.contains(" " + member + " "), r.err.constData());
        QVERIFY(r.out.isEmpty());
        // The saved file must not exist, because the run ends before any state is saved.
        QVERIFY(!QFile::exists(saved));
        // The time limit shows the refusal comes before memory of that size is built or a 1e300 ms
        // delay is waited on.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestCliSimulateState)
#include "tst_simulatestate.moc"
