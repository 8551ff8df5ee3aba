/*
 * Runs the command-line tool as a child process against simulated transmitters described by JSON
 * state files, and checks its exit status, its output and the files it leaves behind. Helpers
 * build state files, special files (FIFOs, device nodes, links and directories) and raw byte
 * names. Other helpers read saved state back, so a test can compare slot bytes before and after a
 * command. initTestCase writes the product list and the model table into the server directory
 * before any test runs. In the rows below, status 0 is success, 1 a refused or failed operation,
 * and 2 a refused argument.
 */
#include "model/ModelFile.h"
#include "tests/support/CliRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The model commands of korvex-cli against virtual transmitters given as
// state files (real time: each command takes a second or two).
class TestCliModelCommands : public QObject {
    Q_OBJECT
    CliRunner runner;

    using Run = CliRunner::Run;
    // Commands run through this helper get a 60-second limit, far above the second or two each one
    // takes, so a slow machine does not turn into a false failure.
    Run cli(const QStringList& args) { return runner.run(args, 60000); }
    QString path(const QString& name) const { return runner.path(name); }
    // A transmitter with four models; `seed` varies the names.
    QString writeState(const QString& name, const QString& productId, const QString& firstName) {
        // Only the first slot entry is given, holding firstName. The model count, slot length and
        // system data length set the memory layout that the tests read back, for example capacity
        // 4 and systemDataLength 300 in modelsAndExport.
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
    // Reads the modelMemory object from a state file saved with --save-state. A missing member
    // yields an empty object, so later lookups give empty strings instead of failing here.
    static QJsonObject memoryOf(const QString& stateFile) {
        return CliRunner::readJson(stateFile).value(QStringLiteral("modelMemory")).toObject();
    }
    // Output that is not a JSON object parses to an empty object, so a QCOMPARE on one of its
    // members fails with 0 or an empty string rather than crashing.
    static QJsonObject json(const QByteArray& out) { return QJsonDocument::fromJson(out).object(); }

    // A FIFO, a character device node (a private copy of the null device:
    // never a node the system uses), a link to such a node, or a directory.
    QString makeSpecial(const QString& kind) {
        // Static, so every call in this process gets a fresh name such as special-1, then
        // special-2, and a row never meets a file left by an earlier row.
        static int serial = 0;
        const QString name = path(QStringLiteral("special-%1").arg(++serial));
        const QByteArray native = QFile::encodeName(name);
        // Each branch returns an empty string when its system call fails; the test turns that into
        // a skip for device kinds and a failure otherwise.
        if (kind == QLatin1String("fifo"))
            return ::mkfifo(native.constData(), 0600) == 0 ? name : QString();
        if (kind == QLatin1String("directory"))
            return QDir().mkpath(name) ? name : QString();
        // Both device kinds start by making the node, which needs privileges, so an unprivileged
        // run fails here.
        if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            return QString();
        if (kind == QLatin1String("device"))
            return name;
        // For the link kind the symlink is returned, not the node, so the command under test sees
        // a link whose target is a device.
        const QString link = name + QStringLiteral("-link");
        return QFile::link(name, link) ? link : QString();
    }
    // stat follows links, so for a link this reports the target's type, and 0 means the file could
    // not be examined. Comparing the type before and after a command shows whether the command
    // replaced the file.
    static mode_t typeOf(const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    // Names in the root that hold the replacement character, which a name
    // changed on its way through a text conversion would.
    int replacedNames() const {
        int n = 0;
        // readdir gives the raw bytes of each name, so a name counts only when its bytes on disk
        // hold the replacement character's encoding.
        if (DIR* d = ::opendir(QFile::encodeName(runner.root()).constData())) {
            while (const dirent* e = ::readdir(d))
                n += QByteArray(e->d_name).contains("\xEF\xBF\xBD");
            ::closedir(d);
        }
        return n;
    }

private slots:
    void initTestCase() {
        QVERIFY(runner.makeServerDir());
        const QString tree = runner.serverDir();
        QFile ids(tree + QStringLiteral("System/Product_ID_List._Sendor.csv"));
        QVERIFY(ids.open(QIODevice::WriteOnly));
        // The two product ids here are the ones the state files use: 8E00 for most tests and 8E01
        // for the transmitter of another kind.
        ids.write("name,pid,fw,export,import,hollcat,type\nKX8,`8E00,1,1,1,,1\nKX6,`8E01,1,1,1,,1\n");
        ids.close();
        QFile table(tree + QStringLiteral("File/ModelInPut.txt"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        // The table line lists KX6 under KX8, the pair that fileOfAnotherKindNeedsConsent imports
        // between.
        table.write("KX8:KX6;\r\n");
    }

    void modelsAndExport() {
        const QString state = writeState(QStringLiteral("a.json"), QStringLiteral("8E00"), QStringLiteral("GLIDER"));
        // With --json, the models command prints an object holding a models array and a capacity,
        // and the checks below read both.
        const Run list = cli({QStringLiteral("--simulate"), state, QStringLiteral("--json"), QStringLiteral("models")});
        QCOMPARE(list.code, 0);
        const QJsonArray models = json(list.out).value(QStringLiteral("models")).toArray();
        QCOMPARE(models.size(), 4);
        QCOMPARE(models.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("GLIDER"));
        // Slots are numbered from 0, so the fourth model reports slot 3.
        QCOMPARE(models.at(3).toObject().value(QStringLiteral("slot")).toInt(), 3);
        QCOMPARE(json(list.out).value(QStringLiteral("capacity")).toInt(), 4);

        // --all exports every slot together with the system data, which is why the index below
        // reports 300 bytes of system data.
        const Run all = cli({QStringLiteral("--simulate"), state, QStringLiteral("export"), path("all.kvdll"),
                             QStringLiteral("--all")});
        QCOMPARE(all.code, 0);
        QVERIFY(all.out.contains("导出模型文件成功"));
        const Run index = cli({QStringLiteral("--json"), QStringLiteral("kvdll"), path("all.kvdll")});
        QCOMPARE(index.code, 0);
        QCOMPARE(json(index.out).value(QStringLiteral("modelCount")).toInt(), 4);
        QCOMPARE(json(index.out).value(QStringLiteral("systemDataLength")).toInt(), 300);
        // The state gave the product id as the text 8E00; the index reports it as the number
        // 0x8E00.
        QCOMPARE(json(index.out).value(QStringLiteral("productId")).toInt(), 0x8E00);

        // Slots are given as 3,1 but the file stores them by ascending slot, so record 0 is slot
        // 1. A partial export carries no system data, hence a length of 0.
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
        // The source state is saved too, so its slot bytes can be compared with the target's after
        // the import.
        QCOMPARE(cli({QStringLiteral("--simulate"), source, QStringLiteral("--save-state"), path("src-out.json"),
                      QStringLiteral("export"), path("src.kvdll"),
                      QStringLiteral("--slots"), QStringLiteral("0,1")})
                     .code,
                 0);
        const QString target = writeState(QStringLiteral("dst.json"), QStringLiteral("8E00"), QStringLiteral("OLD"));
        // Each map entry is from:to with an optional new name. The model from slot 0 goes to slot
        // 3, and the model from slot 1 goes to slot 2 under the name RENAMED.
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
        // Data and name are copied byte for byte. Slot 0 of the target is not in the map and keeps
        // OLD.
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
        // 8E01 is the second kind in the product list, so this export is of another kind for the
        // 8E00 target.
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
        // Without consent the import ends with status 1 and asks its question on stderr. The saved
        // state is still written, which is what lets slot0Name read it.
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.errText().contains(QStringLiteral("导入的数据来自支持的其他型号设备,确定导入?")),
                 qPrintable(refused.errText()));
        auto slot0Name = [&]() {
            return QByteArray::fromBase64(memoryOf(path("kx8-out.json")).value(QStringLiteral("slots")).toArray().at(0)
                                              .toObject().value(QStringLiteral("nameBase64")).toString().toLatin1());
        };
        QCOMPARE(slot0Name(), QByteArray("KX8")); // nothing written
        const QByteArray systemBefore = memoryOf(path("kx8-out.json")).value(QStringLiteral("systemDataBase64")).toString().toLatin1();

        // The same arguments plus --accept-other-model succeed and write slot 0, even though the
        // file, exported with --all, carries system data.
        const Run accepted = cli(args + QStringList{QStringLiteral("--accept-other-model")});
        QCOMPARE(accepted.code, 0);
        QCOMPARE(slot0Name(), QByteArray("KX6 MODEL"));
        // the system data of another kind is never written
        QCOMPARE(memoryOf(path("kx8-out.json")).value(QStringLiteral("systemDataBase64")).toString().toLatin1(), systemBefore);
    }

    // Targets and inputs that are not regular files are refused before
    // anything is done, and stay what they are; nothing reports success.
    // @F stands for the special file, @S for a state file.
    void specialFilesAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("kind");
        // These two argument lists put the special file where a file is written: the export target
        // and the --save-state file.
        const QStringList exportTo{"--simulate", "@S", "export", "@F", "--all"};
        const QStringList saveTo{"--simulate", "@S", "--save-state", "@F", "models"};
        QTest::newRow("export onto a FIFO") << exportTo << "fifo";
        QTest::newRow("export onto a device node") << exportTo << "device";
        QTest::newRow("export through a link to a device node") << exportTo << "device link";
        QTest::newRow("export onto a directory") << exportTo << "directory";
        QTest::newRow("state saved onto a FIFO") << saveTo << "fifo";
        QTest::newRow("state saved through a link to a device node") << saveTo << "device link";
        // From here the special file sits where a file is read: a model file, an import source and
        // a state file.
        QTest::newRow("model file that is a FIFO") << QStringList{"kvdll", "@F"} << "fifo";
        QTest::newRow("model file that is a device node") << QStringList{"kvdll", "@F"} << "device";
        QTest::newRow("import of a FIFO") << QStringList{"--simulate", "@S", "import", "@F", "--map", "0:0"}
                                          << "fifo";
        QTest::newRow("state file that is a FIFO") << QStringList{"--simulate", "@F", "models"} << "fifo";
        QTest::newRow("state file that is a device node") << QStringList{"--simulate", "@F", "models"} << "device";
    }
    void specialFilesAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, kind);
        const QString special = makeSpecial(kind);
        // Only device kinds may be skipped, since making a node needs privileges; a FIFO or
        // directory that cannot be made fails the test.
        if (special.isEmpty() && kind.startsWith(QLatin1String("device")))
            QSKIP("creating a device node needs root");
        QVERIFY(!special.isEmpty());
        // Recorded before the run, so the last check can show the special file was not replaced.
        const mode_t type = typeOf(special);
        const QString state = writeState(QStringLiteral("special.json"), QStringLiteral("8E00"), QStringLiteral("X"));
        // The placeholders are whole arguments, so replaceInStrings swaps them without touching
        // any other text.
        args.replaceInStrings(QStringLiteral("@F"), special).replaceInStrings(QStringLiteral("@S"), state);
        const Run r = runner.run(args, 15000); // a FIFO opened for reading would block for ever
        // Status 2 marks a refused argument, found before any other work, unlike the status 1 of
        // an operation that fails.
        QCOMPARE(r.code, 2);
        QVERIFY2(r.errText().contains(QStringLiteral("not a regular file")), qPrintable(r.errText()));
        QVERIFY(!r.out.contains("成功"));
        QCOMPARE(typeOf(special), type);
    }

    void exportFollowsALinkToItsFile() {
        // The target holds three bytes beforehand; the index run below proves it was overwritten
        // with a full export.
        const QString target = runner.write(QStringLiteral("linked.kvdll"), "old");
        const QString link = path(QStringLiteral("link.kvdll"));
        QVERIFY(QFile::link(target, link));
        const QString state = writeState(QStringLiteral("link-state.json"), QStringLiteral("8E00"), QStringLiteral("L"));
        const QString saved = runner.write(QStringLiteral("linked.json"), "{}");
        const QString savedLink = path(QStringLiteral("link.json"));
        QVERIFY(QFile::link(saved, savedLink));
        const Run r = cli({QStringLiteral("--simulate"), state, QStringLiteral("--save-state"), savedLink,
                           QStringLiteral("export"), link, QStringLiteral("--all")});
        QCOMPARE(r.code, 0);
        // Both names must still be links afterwards, which shows the tool wrote through them
        // rather than replacing them with new files.
        QVERIFY(QFileInfo(link).isSymLink() && QFileInfo(savedLink).isSymLink());
        const Run index = cli({QStringLiteral("--json"), QStringLiteral("kvdll"), target});
        QCOMPARE(json(index.out).value(QStringLiteral("modelCount")).toInt(), 4);
        QVERIFY(memoryOf(saved).contains(QStringLiteral("slots")));
    }

    // A name that is not text in the system's encoding cannot be passed on
    // unchanged: it is refused, never replaced by another name.
    void namesThatAreNotTextAreRefused_data() {
        QTest::addColumn<QByteArrayList>("args"); // @R is the data root, @S a state file
        // The byte 0xFF is never valid in UTF-8, so each of these names has no text form under the
        // locale set below.
        QTest::newRow("export") << QByteArrayList{"--simulate", "@S", "export", "@R/out\xFF.kvdll", "--all"};
        QTest::newRow("import") << QByteArrayList{"--simulate", "@S", "import", "@R/in\xFF.kvdll", "--map", "0:0"};
        QTest::newRow("kvdll") << QByteArrayList{"kvdll", "@R/in\xFF.kvdll"};
        QTest::newRow("saved state") << QByteArrayList{"--simulate", "@S", "--save-state", "@R/out\xFF.json", "models"};
        QTest::newRow("state file") << QByteArrayList{"--simulate", "@R/in\xFF.json", "models"};
    }
    void namesThatAreNotTextAreRefused() {
        QFETCH(QByteArrayList, args);
        // The root's encoded bytes are spliced into the byte arguments, so the child gets exactly
        // these names.
        const QByteArray root = QFile::encodeName(runner.root());
        // Existing inputs under such names (made without any text conversion).
        for (const QByteArray& name : {QByteArray("/in\xFF.kvdll"), QByteArray("/in\xFF.json")}) {
            // The inputs are created with open on raw bytes, without any text conversion, so a
            // refusal cannot come from a missing file.
            const int fd = ::open((root + name).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
            QVERIFY(fd >= 0);
            QVERIFY(::write(fd, "{}", 2) == 2);
            ::close(fd);
        }
        const QByteArray state = QFile::encodeName(
            writeState(QStringLiteral("raw.json"), QStringLiteral("8E00"), QStringLiteral("R")));
        for (QByteArray& a : args)
            a.replace("@R", root).replace("@S", state);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // C.UTF-8 makes the tool decode its arguments as UTF-8, in which the 0xFF byte is invalid.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Counted before the run, so any name the tool creates after a lossy decoding shows up as
        // a rise.
        const int before = replacedNames();
        const Run r = runner.runBytes(args, 60000, env);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.errText().contains(QStringLiteral("not valid text")), qPrintable(r.errText()));
        QVERIFY(!r.out.contains("成功"));
        QCOMPARE(replacedNames(), before);
        // This is the name a lossy decoding of out\xFF.kvdll would produce under the root.
        QVERIFY(!QFile::exists(runner.root() + QStringLiteral("/out\uFFFD.kvdll")));
    }

    void failures_data() {
        // Each '@' in the arguments is replaced by the data root, so @/no/such/dir/x.kvdll points
        // inside it.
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
        // Written for every row: 100 bytes of 0x01, too short for the kvdll index in the third
        // row.
        QFile shortFile(path("short.kvdll"));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write(QByteArray(100, '\1'));
        shortFile.close();
        for (QString& a : args)
            a.replace(QLatin1Char('@'), runner.root());
        const QString state = writeState(QStringLiteral("f.json"), QStringLiteral("8E00"), QStringLiteral("X"));
        const Run r = cli(QStringList{QStringLiteral("--simulate"), state} + args);
        // Status 1, not 2: the arguments are accepted, and the operation itself fails.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.errText().contains(message), qPrintable(r.errText()));
        // A failed import must not create the file it tried to read.
        QVERIFY(!QFile::exists(path("absent.kvdll")));
        QVERIFY(!QFile::exists(QStringLiteral("/no/such/dir/x.kvdll")));
    }
};

QTEST_GUILESS_MAIN(TestCliModelCommands)
#include "tst_modelcommands.moc"
