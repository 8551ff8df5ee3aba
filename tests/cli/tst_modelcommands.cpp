#include "model/ModelFile.h"
#include "tests/support/CliRunner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The model commands of korvex-cli against virtual transmitters given as
// state files (real time: each command takes a second or two).
class TestCliModelCommands : public QObject {
    Q_OBJECT
    CliRunner runner;

    using Run = CliRunner::Run;
    Run cli(const QStringList& args) { return runner.run(args, 60000); }
    QString path(const QString& name) const { return runner.path(name); }
    // A transmitter with four models; `seed` varies the names.
    QString writeState(const QString& name, const QString& productId, const QString& firstName) {
        const QJsonObject state{
            {QStringLiteral("usb"), QJsonObject{{QStringLiteral("productId"), productId}}},
            {QStringLiteral("receiver"), QJsonObject{{QStringLiteral("present"), false}}},
            {QStringLiteral("modelMemory"),
             QJsonObject{{QStringLiteral("modelCount"), 4},
                         {QStringLiteral("modelLength"), 600},
                         {QStringLiteral("systemDataLength"), 300},
                         {QStringLiteral("slots"),
                          QJsonArray{QJsonObject{{QStringLiteral("name"), firstName}}}}}}};
        return runner.write(name, QJsonDocument(state).toJson());
    }
    static QJsonObject memoryOf(const QString& stateFile) {
        return CliRunner::readJson(stateFile).value(QStringLiteral("modelMemory")).toObject();
    }
    static QJsonObject json(const QByteArray& out) { return QJsonDocument::fromJson(out).object(); }

private slots:
    void initTestCase() {
        QVERIFY(runner.makeServerDir());
        const QString tree = runner.serverDir();
        QFile ids(tree + QStringLiteral("System/Product_ID_List._Sendor.csv"));
        QVERIFY(ids.open(QIODevice::WriteOnly));
        ids.write("name,pid,fw,export,import,hollcat,type\nKX8,`8E00,1,1,1,,1\nKX6,`8E01,1,1,1,,1\n");
        ids.close();
        QFile table(tree + QStringLiteral("File/ModelInPut.txt"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write("KX8:KX6;\r\n");
    }

    void modelsAndExport() {
        const QString state = writeState(QStringLiteral("a.json"), QStringLiteral("8E00"), QStringLiteral("GLIDER"));
        const Run list = cli({QStringLiteral("--simulate"), state, QStringLiteral("--json"), QStringLiteral("models")});
        QCOMPARE(list.code, 0);
        const QJsonArray models = json(list.out).value(QStringLiteral("models")).toArray();
        QCOMPARE(models.size(), 4);
        QCOMPARE(models.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("GLIDER"));
        QCOMPARE(models.at(3).toObject().value(QStringLiteral("slot")).toInt(), 3);
        QCOMPARE(json(list.out).value(QStringLiteral("capacity")).toInt(), 4);

        const Run all = cli({QStringLiteral("--simulate"), state, QStringLiteral("export"), path("all.kvdll"),
                             QStringLiteral("--all")});
        QCOMPARE(all.code, 0);
        QVERIFY(all.out.contains("导出模型文件成功"));
        const Run index = cli({QStringLiteral("--json"), QStringLiteral("kvdll"), path("all.kvdll")});
        QCOMPARE(index.code, 0);
        QCOMPARE(json(index.out).value(QStringLiteral("modelCount")).toInt(), 4);
        QCOMPARE(json(index.out).value(QStringLiteral("systemDataLength")).toInt(), 300);
        QCOMPARE(json(index.out).value(QStringLiteral("productId")).toInt(), 0x8E00);

        QCOMPARE(cli({QStringLiteral("--simulate"), state, QStringLiteral("export"), path("some.kvdll"),
                      QStringLiteral("--slots"), QStringLiteral("3,1")})
                     .code,
                 0);
        const QJsonObject some = json(cli({QStringLiteral("--json"), QStringLiteral("kvdll"), path("some.kvdll")}).out);
        QCOMPARE(some.value(QStringLiteral("systemDataLength")).toInt(), 0);
        const QJsonArray records = some.value(QStringLiteral("models")).toArray();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).toObject().value(QStringLiteral("slot")).toInt(), 1);
    }

    void importIntoAnotherTransmitter() {
        const QString source = writeState(QStringLiteral("src.json"), QStringLiteral("8E00"), QStringLiteral("PLANE"));
        QCOMPARE(cli({QStringLiteral("--simulate"), source, QStringLiteral("--save-state"), path("src-out.json"),
                      QStringLiteral("export"), path("src.kvdll"),
                      QStringLiteral("--slots"), QStringLiteral("0,1")})
                     .code,
                 0);
        const QString target = writeState(QStringLiteral("dst.json"), QStringLiteral("8E00"), QStringLiteral("OLD"));
        const Run r = cli({QStringLiteral("--simulate"), target, QStringLiteral("--save-state"), path("dst-out.json"),
                           QStringLiteral("import"), path("src.kvdll"), QStringLiteral("--map"),
                           QStringLiteral("0:3,1:2:RENAMED")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("导入成功"));
        const QJsonArray before = memoryOf(path("src-out.json")).value(QStringLiteral("slots")).toArray();
        const QJsonArray after = memoryOf(path("dst-out.json")).value(QStringLiteral("slots")).toArray();
        auto field = [](const QJsonArray& a, int i, const char* key) {
            return a.at(i).toObject().value(QLatin1String(key)).toString();
        };
        QCOMPARE(field(after, 3, "dataBase64"), field(before, 0, "dataBase64"));
        QCOMPARE(field(after, 3, "nameBase64"), field(before, 0, "nameBase64"));
        QCOMPARE(field(after, 2, "dataBase64"), field(before, 1, "dataBase64"));
        QCOMPARE(QByteArray::fromBase64(field(after, 2, "nameBase64").toLatin1()), QByteArray("RENAMED"));
        QCOMPARE(QByteArray::fromBase64(field(after, 0, "nameBase64").toLatin1()), QByteArray("OLD"));
        // every slot held a model or received one: all four are shown, marked as written by an import
        const QByteArray order =
            QByteArray::fromBase64(memoryOf(path("dst-out.json")).value(QStringLiteral("orderBase64")).toString().toLatin1());
        QCOMPARE(order, QByteArray("\x80\x81\x82\x83", 4));
    }

    void fileOfAnotherKindNeedsConsent() {
        const QString other = writeState(QStringLiteral("kx6.json"), QStringLiteral("8E01"), QStringLiteral("KX6 MODEL"));
        QCOMPARE(cli({QStringLiteral("--simulate"), other, QStringLiteral("export"), path("kx6.kvdll"),
                      QStringLiteral("--all")})
                     .code,
                 0);
        const QString target = writeState(QStringLiteral("kx8.json"), QStringLiteral("8E00"), QStringLiteral("KX8"));
        const QStringList args{QStringLiteral("--simulate"), target, QStringLiteral("--save-state"),
                               path("kx8-out.json"), QStringLiteral("import"), path("kx6.kvdll"),
                               QStringLiteral("--map"), QStringLiteral("0:0")};
        const Run refused = cli(args);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.errText().contains(QStringLiteral("导入的数据来自支持的其他型号设备,确定导入?")),
                 qPrintable(refused.errText()));
        auto slot0Name = [&]() {
            return QByteArray::fromBase64(memoryOf(path("kx8-out.json")).value(QStringLiteral("slots")).toArray().at(0)
                                              .toObject().value(QStringLiteral("nameBase64")).toString().toLatin1());
        };
        QCOMPARE(slot0Name(), QByteArray("KX8")); // nothing written
        const QByteArray systemBefore = memoryOf(path("kx8-out.json")).value(QStringLiteral("systemDataBase64")).toString().toLatin1();

        const Run accepted = cli(args + QStringList{QStringLiteral("--accept-other-model")});
        QCOMPARE(accepted.code, 0);
        QCOMPARE(slot0Name(), QByteArray("KX6 MODEL"));
        // the system data of another kind is never written
        QCOMPARE(memoryOf(path("kx8-out.json")).value(QStringLiteral("systemDataBase64")).toString().toLatin1(), systemBefore);
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("export into a missing directory")
            << QStringList{QStringLiteral("export"), QStringLiteral("@/no/such/dir/x.kvdll"), QStringLiteral("--all")}
            << QStringLiteral("数据意外错误，请重新导出!");
        QTest::newRow("import of a missing file")
            << QStringList{QStringLiteral("import"), QStringLiteral("@/absent.kvdll"), QStringLiteral("--map"),
                           QStringLiteral("0:0")}
            << QStringLiteral("打开文件失败");
        QTest::newRow("index of a file that is too short")
            << QStringList{QStringLiteral("kvdll"), QStringLiteral("@/short.kvdll")}
            << QStringLiteral("加载模型文件失败:读取文件失败!");
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QFile shortFile(path("short.kvdll"));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write(QByteArray(100, '\1'));
        shortFile.close();
        for (QString& a : args)
            a.replace(QLatin1Char('@'), runner.root());
        const QString state = writeState(QStringLiteral("f.json"), QStringLiteral("8E00"), QStringLiteral("X"));
        const Run r = cli(QStringList{QStringLiteral("--simulate"), state} + args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.errText().contains(message), qPrintable(r.errText()));
        QVERIFY(!QFile::exists(path("absent.kvdll")));
        QVERIFY(!QFile::exists(QStringLiteral("/no/such/dir/x.kvdll")));
    }
};

QTEST_GUILESS_MAIN(TestCliModelCommands)
#include "tst_modelcommands.moc"
