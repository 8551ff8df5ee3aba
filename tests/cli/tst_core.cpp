/*
 * Runs the command-line tool as a separate process through CliRunner and checks exit codes, JSON
 * output and error text. It covers the catalogue, devices and raw commands, per-command help and
 * bad arguments. writeState gives each simulated-transmitter state its own numbered file, so data
 * rows never overwrite each other's state. The exit codes seen here are 0 on success, 2 for usage
 * errors, 3 when no transmitter can be found or opened, and 4 when it does not reply.
 */
#include "tests/support/CliRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// korvex-cli as its users run it: a separate process, a data root and a
// virtual transmitter loaded from a state file.
class TestCliCore : public QObject {
    Q_OBJECT
    CliRunner runner;

    using Run = CliRunner::Run;
    // Allows 30 seconds. Unlike the backup and firmware suites, it does not set
    // KORVEX_SIMULATED_TIME.
    Run cli(const QStringList& args) { return runner.run(args, 30000); }
    QString writeState(const QByteArray& json) {
        // m_states is incremented before use, so the first file is state-1.json and every later
        // call gets a new name.
        return runner.write(QStringLiteral("state-%1.json").arg(++m_states), json);
    }
    int m_states = 0;

private slots:
    void initTestCase() {
        QVERIFY(runner.makeServerDir());
        QVERIFY(runner.copyCatalogue());
    }

    // Checks the catalogue copied in by copyCatalogue: the size of each list, and the second entry
    // of the first direct device's falsh array. It also checks that a non-ASCII device name
    // survives as UTF-8, that each transmitter-ID row has 7 columns and that each receiver-ID row
    // has 9.
    void catalogueJson() {
        const Run r = cli({QStringLiteral("catalogue"), QStringLiteral("--json")});
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        const QJsonArray direct = o.value(QStringLiteral("directDevices")).toArray();
        QCOMPARE(direct.size(), 10);
        QCOMPARE(direct.at(0).toObject().value(QStringLiteral("falsh")).toArray().at(1).toString(),
                 QStringLiteral("http://127.0.0.1:1/fw/KX8_v2_ext.bin"));
        QCOMPARE(direct.at(9).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("遥控器十号"));
        QCOMPARE(o.value(QStringLiteral("indirectDevices")).toArray().size(), 2);
        const QJsonArray pics = o.value(QStringLiteral("pictureDownloads")).toArray();
        QCOMPARE(pics.size(), 3);
        QVERIFY(pics.at(1).toObject().value(QStringLiteral("savePath")).toString().endsWith(QLatin1String("/System/c.png")));
        const QJsonArray tx = o.value(QStringLiteral("transmitterIds")).toArray();
        QCOMPARE(tx.size(), 5);
        for (const QJsonValue& row : tx)
            QCOMPARE(row.toArray().size(), 7);
        for (const QJsonValue& row : o.value(QStringLiteral("receiverIds")).toArray())
            QCOMPARE(row.toArray().size(), 9);
    }

    void devicesFindsTheSimulatedTransmitter() {
        // The IDs are hex strings; this pair must be recognised as the KX-12.
        const QString state = writeState(R"({"usb":{"vendorId":"284E","productId":"8E01"}})");
        const Run r = cli({QStringLiteral("--simulate"), state, QStringLiteral("devices"), QStringLiteral("--json")});
        QCOMPARE(r.code, 0);
        const QJsonArray arr = QJsonDocument::fromJson(r.out).array();
        QCOMPARE(arr.size(), 1);
        QCOMPARE(arr.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("KX-12"));
    }

    void noDeviceIsAClearFailure_data() {
        QTest::addColumn<QByteArray>("state");
        QTest::newRow("unknown product id") << QByteArray(R"({"usb":{"productId":"1234"}})");
        QTest::newRow("unplugged") << QByteArray(R"({"faults":{"unplugged":true}})");
    }
    void noDeviceIsAClearFailure() {
        QFETCH(QByteArray, state);
        const QString path = writeState(state);
        // devices and raw must fail the same way: exit code 3 and "no transmitter found". raw gets
        // a command word so it reaches the device lookup instead of failing on usage.
        for (const QString& cmd : {QStringLiteral("devices"), QStringLiteral("raw")}) {
            QStringList args{QStringLiteral("--simulate"), path, cmd};
            if (cmd == QLatin1String("raw"))
                args << QStringLiteral("1");
            const Run r = cli(args);
            QCOMPARE(r.code, 3);
            QVERIFY2(r.err.contains("no transmitter found"), r.err.constData());
        }
    }

    // The listed path does not exist, so opening it fails. The error must point to uaccess and the
    // udev rule file instead of saying that no transmitter exists.
    void presentButInaccessibleNamesTheFix() {
        // A hidraw node the user may not open is listed but cannot be opened.
        const QString state = writeState(
            R"({"usb":{"interfaces":[{"path":"/dev/korvex-test-no-such-hidraw","interface":0}]}})");
        const Run r = cli({QStringLiteral("--simulate"), state, QStringLiteral("devices")});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains("cannot be opened") && r.err.contains("uaccess") &&
                     r.err.contains("70-korvex-transmitter.rules"),
                 r.err.constData());
        QVERIFY(!r.err.contains("no transmitter found"));
    }

    void rawExchange() {
        const QString state = writeState(R"({"transmitter":{"hardwareVersion":"2.5","firmwareVersion":"3.1.4"}})");
        const Run r = cli({QStringLiteral("--simulate"), state, QStringLiteral("raw"), QStringLiteral("0x01"),
                           QStringLiteral("--data"), QStringLiteral("--json")});
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value(QStringLiteral("replyCmd")).toInt(), 1);
        // The reply payload is 256 bytes. The checked values 2, 5, 3 and 4 are digits of the
        // hardware and firmware versions set in this state.
        const QByteArray data = QByteArray::fromHex(o.value(QStringLiteral("data")).toString().toLatin1());
        QCOMPARE(data.size(), 256);
        QCOMPARE(int(data.at(2)), 2);
        QCOMPARE(int(data.at(0)), 5);
        QCOMPARE(int(data.at(46)), 3);
        QCOMPARE(int(data.at(40)), 4);
        // The mode command echoes the requested mode; a refused receiver access does not.
        const QString refusing = writeState(R"({"link":{"refuseReceiverAccess":true}})");
        const Run m = cli({QStringLiteral("--simulate"), refusing, QStringLiteral("raw"), QStringLiteral("108"),
                           QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("--json")});
        // raw exits 0 whatever the reply holds; the refusal shows only in the reply arguments.
        QCOMPARE(m.code, 0);
        const QJsonObject mo = QJsonDocument::fromJson(m.out).object();
        QCOMPARE(mo.value(QStringLiteral("replyArg2")).toInt(), 0xFF);
        QCOMPARE(mo.value(QStringLiteral("replyArg3")).toInt(), 1);
        // Leading zeros are decimal, not octal: 0108 is command 108.
        const Run d = cli({QStringLiteral("--simulate"), refusing, QStringLiteral("raw"), QStringLiteral("0108"),
                           QStringLiteral("0"), QStringLiteral("010"), QStringLiteral("--json")});
        QCOMPARE(d.code, 0);
        // replyArg2 echoes the mode argument, so 10 here proves "010" was read as ten, not as
        // octal eight.
        QCOMPARE(QJsonDocument::fromJson(d.out).object().value(QStringLiteral("replyArg2")).toInt(), 10);
    }

    void silentTransmitterTimesOut() {
        const QString state = writeState(R"({"faults":{"silent":true}})");
        const Run r = cli({QStringLiteral("--simulate"), state, QStringLiteral("raw"), QStringLiteral("1")});
        // A transmitter that never answers gives exit code 4 and "no reply" on stderr.
        QCOMPARE(r.code, 4);
        QVERIFY(r.err.contains("no reply"));
    }

    void commandHelp_data() {
        // Each row names a command and a phrase its --help text must contain; the output must also
        // contain the command's own name.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("says");
        // The system data comes with --all only when every position is exported.
        QTest::newRow("export") << "export" << QByteArray("only when every position");
        QTest::newRow("update-receiver") << "update-receiver" << QByteArray("--version X.Y");
    }
    void commandHelp() {
        QFETCH(QString, command);
        QFETCH(QByteArray, says);
        const Run r = cli({command, QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(says), r.out.constData());
        QVERIFY(r.out.contains(command.toLatin1()));
    }

    void badInput_data() {
        // Every row must exit with code 2 and show its phrase on stderr. BADSTATE is replaced in
        // badInput by a file holding invalid JSON.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no command") << QStringList{} << QByteArray("usage");
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << QByteArray("unknown command");
        QTest::newRow("state file not JSON") << QStringList{"--simulate", "BADSTATE", "devices"} << QByteArray("not a JSON");
        QTest::newRow("state file missing") << QStringList{"--simulate", "/nonexistent.json", "devices"}
                                            << QByteArray("cannot open state file");
        // 0x100000000 is 2^32, one past the largest 32-bit value.
        QTest::newRow("raw word too large") << QStringList{"raw", "0x100000000"} << QByteArray("not a 32-bit number");
        // A command followed by five more words is more than raw accepts.
        QTest::newRow("raw too many args") << QStringList{"raw", "1", "2", "3", "4", "5", "6"} << QByteArray("at most four");
        QTest::newRow("raw command 0") << QStringList{"raw", "0"} << QByteArray("command 0");
        // "08x" is not a number in any base, so it is refused as a word.
        QTest::newRow("raw octal-looking") << QStringList{"raw", "08x"} << QByteArray("not a 32-bit number");
    }
    void badInput() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const QString bad = writeState("{ not json");
        args.replaceInStrings(QStringLiteral("BADSTATE"), bad);
        const Run r = cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliCore)
#include "tst_core.moc"
