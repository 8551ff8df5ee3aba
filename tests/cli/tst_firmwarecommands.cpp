/*
 * Runs info, update-transmitter and update-receiver as separate processes against a simulated
 * transmitter. Each test checks the output and the simulator state saved through --save-state,
 * which shows what actually reached the device. pattern builds images with predictable bytes, and
 * member decodes the state's Base64 fields. Most runs use simulated time through cli, while
 * infoJson and one updateReceiver row run in real time. initTestCase must run first to prepare the
 * server directory, the catalogue and the empty plain.json state.
 */
#include "tests/support/CliRunner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// info, update-transmitter and update-receiver as users run them: a separate
// process, a data root with the product-ID lists and a virtual transmitter
// loaded from a state file. Long transfers run in simulated time.
class TestCliFirmware : public QObject {
    Q_OBJECT
    CliRunner runner;

    using Run = CliRunner::Run;
    // Allows two minutes per run. With simulatedTime false the child sees the plain system
    // environment.
    Run cli(const QStringList& args, bool simulatedTime = true) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (simulatedTime)
            env.insert(QStringLiteral("KORVEX_SIMULATED_TIME"), QStringLiteral("1"));
        return runner.run(args, 120000, env);
    }
    QString file(const QString& name, const QByteArray& bytes) { return runner.write(name, bytes); }
    static QJsonObject state(const QString& path) { return CliRunner::readJson(path); }
    // Byte i is i*3 + salt truncated to 8 bits; salt 1 gives 1, 4, 7, … and wraps to 0 at i = 85.
    // Different salts give different images of the same size.
    static QByteArray pattern(int size, int salt) {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i)
            b[i] = static_cast<char>(i * 3 + salt);
        return b;
    }
    // Decodes o[section][key] from Base64. A missing key gives an empty array, which the usage
    // test relies on for refused runs.
    static QByteArray member(const QJsonObject& o, const char* section, const char* key) {
        return QByteArray::fromBase64(
            o.value(QLatin1String(section)).toObject().value(QLatin1String(key)).toString().toLatin1());
    }

private slots:
    void initTestCase() {
        QVERIFY(runner.isValid());
        QVERIFY(runner.makeServerDir());
        QVERIFY(runner.copyCatalogue());
        file(QStringLiteral("plain.json"), "{}");
    }

    void infoJson() {
        const Run r = cli({QStringLiteral("--simulate"), runner.path("plain.json"), QStringLiteral("--json"),
                           QStringLiteral("info")},
                          false);
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value("ok").toBool(), true);
        QCOMPARE(o.value("txFirmwareVersion").toString(), QStringLiteral("1.0.0"));
        QCOMPARE(o.value("rfModuleName").toString(), QStringLiteral("高频模块A"));
        QCOMPARE(o.value("rxModelName").toString(),
                 QStringLiteral("RX-6B")); // 0x1A and 26: the last row wins
        QCOMPARE(o.value("rxRadioId").toString(), QStringLiteral("87654321"));
    }

    void infoOfASilentTransmitterFails() {
        const QString s = file(QStringLiteral("silent.json"), R"({"faults":{"silent":true}})");
        const Run r = cli({QStringLiteral("--simulate"), s, QStringLiteral("info")});
        QCOMPARE(r.code, 4);
        // Even on failure, the text output prints the field with --- as its value.
        QVERIFY(r.out.contains("txFirmwareVersion  ---"));
        QVERIFY(!r.err.isEmpty());
    }

    void updateTransmitter() {
        // The image ends with a version marker, and the 4.5.6 in it must become the saved
        // firmwareVersion.
        const QByteArray internal = pattern(70000, 1) + "KORVEX-FW-VERSION:4.5.6";
        // 0x21000 is 135168 bytes.
        const QByteArray external = pattern(0x21000, 2);
        const QString in = file(QStringLiteral("internal image.bin"), internal);
        const QString ex = file(QStringLiteral("external.bin"), external);
        const QString out = runner.path(QStringLiteral("after-tx.json"));
        const Run r =
            cli({QStringLiteral("--simulate"), runner.path("plain.json"), QStringLiteral("--save-state"), out,
                 QStringLiteral("update-transmitter"), in, ex});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.endsWith("100%\n更新成功\n"));
        const QJsonObject s = state(out);
        QCOMPARE(member(s, "flash", "internalBase64"), internal);
        // The saved external flash may be longer than the image, so only the leading bytes are
        // compared.
        QCOMPARE(member(s, "flash", "externalBase64").left(external.size()), external);
        // Exactly one reset for one update.
        QCOMPARE(s.value("flash").toObject().value("resets").toInt(), 1);
        QCOMPARE(s.value("transmitter").toObject().value("firmwareVersion").toString(),
                 QStringLiteral("4.5.6"));
        // The user's files stay where they were.
        QCOMPARE(QFileInfo(in).size(), qint64(internal.size()));
        QVERIFY(QFile::exists(ex));
    }

    void updateTransmitterFailure() {
        // badCrc16 makes the simulated flash report a CRC error. The run must exit with code 1 and
        // show that reason in the Chinese failure text.
        const QString s = file(QStringLiteral("badcrc.json"), R"({"flash":{"faults":{"badCrc16":true}}})");
        const Run r = cli({QStringLiteral("--simulate"), s, QStringLiteral("update-transmitter"),
                           file(QStringLiteral("small.bin"), pattern(600, 3))});
        QCOMPARE(r.code, 1);
        QVERIFY(
            QString::fromUtf8(r.err).contains(QStringLiteral("更新失败！请重试！失败原因：CRC校验错误!")));
    }

    void refusedImagesNeverReachTheDevice_data() {
        QTest::addColumn<int>("internalSize"); // -1 = missing
        QTest::addColumn<int>("externalSize"); // -1 = none
        QTest::newRow("missing") << -1 << -1;
        QTest::newRow("empty") << 0 << -1;
        // The limits are 3,000,000 bytes internal and 10,000,000 external. Each row is missing,
        // empty or one byte over a limit.
        QTest::newRow("internal over 3,000,000") << 3000001 << -1;
        QTest::newRow("external over 10,000,000") << 100 << 10000001;
    }
    void refusedImagesNeverReachTheDevice() {
        QFETCH(int, internalSize);
        QFETCH(int, externalSize);
        const QString in = runner.path(QStringLiteral("refused-int.bin"));
        // Removed first so the "missing" row really has no file, whatever an earlier row left
        // behind.
        QFile::remove(in);
        if (internalSize >= 0)
            file(QStringLiteral("refused-int.bin"), QByteArray(internalSize, '\x01'));
        QStringList args{QStringLiteral("--simulate"),         runner.path("plain.json"),
                         QStringLiteral("--save-state"),       runner.path("refused.json"),
                         QStringLiteral("update-transmitter"), in};
        if (externalSize >= 0)
            args << file(QStringLiteral("refused-ext.bin"), QByteArray(externalSize, '\x02'));
        const Run r = cli(args);
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        // The input file is untouched: it exists exactly when this row created it.
        QCOMPARE(QFile::exists(in), internalSize >= 0);
        const QJsonObject s = state(runner.path("refused.json"));
        // internalImageSize 0 shows nothing was flashed. The saved vendorId shows the state file
        // was still written.
        QCOMPARE(s.value("flash").toObject().value("internalImageSize").toInt(), 0);
        QCOMPARE(s.value("usb").toObject().value("vendorId").toString(), QStringLiteral("284E"));
    }

    void updateReceiver_data() {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("simulatedTime");
        QTest::newRow("normal, real time") << false << false;
        // The forced row has no receiver present and must still succeed.
        QTest::newRow("forced") << true << true;
    }
    void updateReceiver() {
        QFETCH(bool, forced);
        QFETCH(bool, simulatedTime);
        const QByteArray image = pattern(5000, 4);
        const QString s = file(
            QStringLiteral("rx.json"),
            forced ? R"({"receiver":{"present":false},"receiverUpdate":{"forcedUpdateState":true}})" : "{}");
        const QString out = runner.path(QStringLiteral("after-rx.json"));
        QStringList args{QStringLiteral("--simulate"),      s,
                         QStringLiteral("--save-state"),    out,
                         QStringLiteral("update-receiver"), file(QStringLiteral("rx.bin"), image),
                         QStringLiteral("--text-a"),        QStringLiteral("0x1A"),
                         QStringLiteral("--text-b"),        QStringLiteral("0x2B"),
                         QStringLiteral("--version"),       QStringLiteral("3.1")};
        if (forced)
            args << QStringLiteral("--forced");
        const Run r = cli(args, simulatedTime);
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.endsWith("更新成功\n"));
        const QJsonObject st = state(out);
        QCOMPARE(member(st, "receiverUpdate", "firmwareBase64"), image);
        // --text-a 0x1A is read as hex and saved as valueA 26.
        QCOMPARE(st.value("receiverUpdate").toObject().value("valueA").toInt(), 0x1A);
        QCOMPARE(st.value("receiver").toObject().value("firmwareVersion").toString(), QStringLiteral("3.1"));
        QVERIFY(QFile::exists(runner.path(QStringLiteral("rx.bin"))));
    }

    void updateReceiverFailure() {
        const QString s = file(QStringLiteral("rx4.json"), R"({"receiverUpdate":{"outcome":4}})");
        const Run r = cli({QStringLiteral("--simulate"), s, QStringLiteral("--json"),
                           QStringLiteral("update-receiver"), file(QStringLiteral("rx.bin"), pattern(300, 5)),
                           QStringLiteral("--text-a"), QStringLiteral("26"), QStringLiteral("--text-b"),
                           QStringLiteral("0"), QStringLiteral("--version"), QStringLiteral("1.2")});
        QCOMPARE(r.code, 1);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        // toBool(true) makes a missing ok count as true, so the field must be present and false.
        // Exit code is 1.
        QCOMPARE(o.value("ok").toBool(true), false);
        QCOMPARE(o.value("message").toString(), QStringLiteral("升级失败!"));
    }

    // Every value must fit the field it is sent in (version parts one byte,
    // A and B four bytes): anything else is refused before the device is
    // touched. The last rows are the largest values that fit.
    void updateReceiverUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("mentions");
        // Adds a full row; the rx.bin word is replaced in updateReceiverUsage with a real image
        // file.
        auto row = [](const char* name, const QString& a, const QString& b, const QString& version, int code,
                      const char* mentions) {
            QTest::newRow(name) << QStringList{"rx.bin", "--text-a", a, "--text-b", b, "--version", version}
                                << code << QString::fromLatin1(mentions);
        };
        QTest::newRow("no version") << QStringList{"rx.bin", "--text-a", "1", "--text-b", "2"} << 2 << "--version";
        QTest::newRow("no image") << QStringList{"--text-a", "1", "--text-b", "2", "--version", "3.1"} << 2
                                  << "IMAGE";
        row("version without minor", "1", "2", "3", 2, "--version");
        row("version parts beyond a byte", "1", "2", "999.999", 2, "--version");
        // 256 is one past the largest byte value, 255.
        row("major 256", "1", "2", "256.0", 2, "--version");
        row("minor 256", "1", "2", "1.256", 2, "--version");
        // Full-width digits are refused even though Unicode classes them as digits.
        row("full-width digits", "1", "2", QStringLiteral("\uFF12.\uFF17"), 2, "--version");
        row("text A not a number", "zz", "2", "1.2", 2, "--text-a");
        row("text A negative", "-1", "2", "1.2", 2, "--text-a");
        row("text A only a prefix", "0x", "2", "1.2", 2, "--text-a");
        row("text B beyond 64 bits", "1", "99999999999999999999", "1.2", 2, "--text-b");
        // 0x100000000 is 2^32, one past the 32-bit range.
        row("text B beyond 32 bits", "1", "0x100000000", "1.2", 2, "--text-b");
        // 4294967295 and 0xFFFFFFFF both equal 2^32 − 1, and 255.255 is the largest version; this
        // row must succeed.
        row("largest values", "4294967295", "0xFFFFFFFF", "255.255", 0, "");
    }
    void updateReceiverUsage() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, mentions);
        // The anchored pattern replaces only the exact word rx.bin, so other arguments are left
        // alone.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^rx\\.bin$")), file(QStringLiteral("usage.bin"), pattern(300, 2)));
        const QString out = runner.path(QStringLiteral("usage-out.json"));
        // Removed first so nothing from an earlier row can be read back.
        QFile::remove(out);
        const Run r = cli(QStringList{QStringLiteral("--simulate"), runner.path("plain.json"), QStringLiteral("--save-state"),
                                      out, QStringLiteral("update-receiver")} +
                          args);
        QCOMPARE(r.code, code);
        // The success row passes an empty string, which any text contains.
        QVERIFY2(r.errText().contains(mentions), qPrintable(r.errText()));
        const QJsonObject receiver = state(out).value("receiver").toObject();
        if (code == 0) {
            QCOMPARE(receiver.value("firmwareVersion").toString(), QStringLiteral("255.255"));
            // Read as a double because 4294967295 is beyond int, where QJsonValue::toInt would
            // return the default 0.
            QCOMPARE(state(out).value("receiverUpdate").toObject().value("valueA").toDouble(), 4294967295.0);
        } else {
            QVERIFY(!r.out.contains("更新成功"));
            // A refused run sent no image, so the saved firmware field decodes to nothing.
            QVERIFY(member(state(out), "receiverUpdate", "firmwareBase64").isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestCliFirmware)
#include "tst_firmwarecommands.moc"
