/*
 * Tests the diagnostics archive as the version page (Widget03Form) and the repair page's product
 * items (AddProductForm inside ReportWidgetForm) write it. Cases plant known secrets in the
 * deployment configuration, in today's log file and in setting.ini, then click diagBtn and wait
 * until the writer says it is done. The resulting tar.gz is opened with the system tar to check
 * the expected entries and that both secrets were masked. A ScriptedChooser answers the save
 * dialog, a ModalWatcher answers the overwrite and limit prompts, and cleanup blanks the two
 * configured secrets after every case.
 */
#include "app/DeployConfig.h"
#include "app/DiagnosticsBundle.h"
#include "app/LogFile.h"
#include "data/DataManager.h"
#include "net/AttachmentList.h"
#include "service/AddProductForm.h"
#include "service/ReportWidgetForm.h"
#include "service/Widget03Form.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ModelPagesRig.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

// The diagnostics archive from the interface: saved from the version page,
// attached to a repair request; its parts are there and no configured secret
// is in it.
class TestDiagnosticsPages : public QObject {
    Q_OBJECT
    const QString dbSecret = QStringLiteral("UiDbPw-3391k");
    // Both values are distinctive, so finding either anywhere in the unpacked content means it was
    // copied unmasked.
    const QString tokenSecret = QStringLiteral("UiTok-77c1e0");

    // The names in the archive, as the system's tar lists them.
    static QStringList listArchive(const QString& archive) {
        // Returns an empty list when tar fails or runs longer than 30 s, so every contains() check
        // in checkArchive then fails and prints the empty listing.
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-tzf"), archive});
        if (!tar.waitForFinished(30000) || tar.exitCode() != 0)
            return {};
        return QString::fromUtf8(tar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // -xzOf writes the contents of every member to standard output one after another, giving the
    // whole archive as one byte array for substring checks; a failed run yields whatever output
    // was read.
    static QByteArray unpacked(const QString& archive) {
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-xzOf"), archive});
        tar.waitForFinished(30000);
        return tar.readAllStandardOutput();
    }

    // Secrets in the configuration, in a log of the day and in setting.ini.
    void plantSecrets() {
        DeployConfig::instance().set(QStringLiteral("db/password"), dbSecret);
        DeployConfig::instance().set(QStringLiteral("upload/token"), tokenSecret);
        DataManager* dm = DataManager::instance();
        // The log line carries both secrets after "login with ", and checkArchive expects "login
        // with ***" in the archive, so the first secret must be replaced right there.
        QVERIFY(TestSupport::writeFile(
            QDir(dm->logDirectory).filePath(LogFile::fileNameFor(QDate::currentDate())),
            QStringLiteral("10:00:00.000 [0] login with %1 and %2\n").arg(dbSecret, tokenSecret).toUtf8()));
        // setting.ini gets the database secret as well, so an unmasked copy of it would trip the
        // check.
        QSettings settings(dm->settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("system/remarks1"), dbSecret);
        settings.sync();
    }

    // Checks the five fixed entries under DiagnosticsBundle::Folder, plus today's log under logs/,
    // and then the content: the masked log line is present and neither secret appears.
    void checkArchive(const QString& path) {
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
        const QStringList names = listArchive(path);
        const QString folder = QString::fromLatin1(DiagnosticsBundle::Folder) + QLatin1Char('/');
        for (const char* part :
             {"versions.txt", "transmitter.txt", "link-exchanges.txt", "setting.ini", "deployment.ini"})
            QVERIFY2(names.contains(folder + QLatin1String(part)), qPrintable(names.join(QLatin1Char(' '))));
        QVERIFY2(
            names.contains(folder + QStringLiteral("logs/") + LogFile::fileNameFor(QDate::currentDate())),
            qPrintable(names.join(QLatin1Char(' '))));
        const QByteArray all = unpacked(path);
        QVERIFY(all.contains("login with ***"));
        QVERIFY(!all.contains(dbSecret.toUtf8()));
        QVERIFY(!all.contains(tokenSecret.toUtf8()));
    }

private slots:
    void initTestCase() { GuiLook::initResources(); }
    // QtTest calls this after every case, failed ones included, so planted secrets do not carry
    // over into the next case's configuration.
    void cleanup() {
        DeployConfig::instance().set(QStringLiteral("db/password"), QString());
        DeployConfig::instance().set(QStringLiteral("upload/token"), QString());
    }

    // Saved where the chooser says (the extension added), the page says
    // where; a folder that cannot be written is reported, not claimed as saved.
    void versionPageSavesTheArchive_data() {
        // The missing-folder row points into folders that do not exist (only out/ is created), so
        // writing must fail and leave no file behind.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::newRow("with extension") << QStringLiteral("out/diag.tar.gz") << true;
        QTest::newRow("extension added") << QStringLiteral("out/diag") << true;
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/diag.tar.gz") << false;
    }
    void versionPageSavesTheArchive() {
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        GuiTestEnvironment env;
        plantSecrets();
        QVERIFY(QDir(env.root()).mkpath(QStringLiteral("out")));
        ScriptedChooser chooser;
        // The "extension added" row answers out/diag, yet the path checked below is
        // out/diag.tar.gz, so the page appends the extension.
        chooser.savePath = QDir(env.root()).filePath(answer);
        ModalWatcher watcher;
        Widget03Form page;
        page.show();
        QVERIFY(UiHarness::clickButton(&page, QStringLiteral("diagBtn")));
        QCOMPARE(chooser.saveAsked, 1);
        // The name suggested to the chooser must already end in .tar.gz.
        QVERIFY(chooser.saveSuggested.endsWith(QLatin1String(".tar.gz")));
        // The writing can still be running when the click returns, so the test polls
        // isWritingDiagnostics for up to 30 s.
        QVERIFY(UiHarness::waitFor([&] { return !page.isWritingDiagnostics(); }, 30000));
        // Success and failure alike raise no prompt; the outcome shows only in the page's
        // diagnostics text.
        QVERIFY(watcher.prompts.isEmpty());
        const QString written = QDir(env.root()).filePath(QStringLiteral("out/diag.tar.gz"));
        if (ok) {
            QCOMPARE(page.diagnosticsText(),
                     QStringLiteral("诊断包已保存到：") + QDir::toNativeSeparators(written));
            checkArchive(written);
        } else {
            QVERIFY2(page.diagnosticsText().startsWith(QStringLiteral("诊断包保存失败：")),
                     qPrintable(page.diagnosticsText()));
            // In the failing row savePath is the exact path asked for, and it must not exist
            // afterwards.
            QVERIFY(!QFileInfo::exists(chooser.savePath));
        }
    }

    // A file already there is replaced only when the user says so.
    void existingFileIsReplacedOnlyOnYes_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("replace") << QStringLiteral("pushButton01") << true;
        QTest::newRow("cancel") << QStringLiteral("pushButton02") << false;
    }
    // The file exists before the click, so the page asks first. pushButton01 replaces it with a
    // full archive, while pushButton02 keeps the old bytes and leaves the diagnostics text empty.
    void existingFileIsReplacedOnlyOnYes() {
        QFETCH(QString, answer);
        QFETCH(bool, replaced);
        GuiTestEnvironment env;
        plantSecrets();
        const QString path = QDir(env.root()).filePath(QStringLiteral("old.tar.gz"));
        QVERIFY(TestSupport::writeFile(path, "older content"));
        ScriptedChooser chooser;
        chooser.savePath = path;
        ModalWatcher watcher(answer);
        Widget03Form page;
        page.show();
        QVERIFY(UiHarness::clickButton(&page, QStringLiteral("diagBtn")));
        QVERIFY(UiHarness::waitFor([&] { return !page.isWritingDiagnostics(); }, 30000));
        QCOMPARE(watcher.messages(), QStringList{QStringLiteral("文件“old.tar.gz”已存在，是否覆盖？")});
        QCOMPARE(TestSupport::readFile(path) == "older content", !replaced);
        if (replaced)
            checkArchive(path);
        else
            QVERIFY(page.diagnosticsText().isEmpty());
    }

    // Cancelling the dialog writes nothing and says nothing.
    void cancelledSaveWritesNothing() {
        GuiTestEnvironment env;
        // With no path given back, the chooser is still asked exactly once, but the page starts no
        // writing and shows no text.
        ScriptedChooser chooser; // empty answer
        Widget03Form page;
        page.show();
        QVERIFY(UiHarness::clickButton(&page, QStringLiteral("diagBtn")));
        QCOMPARE(chooser.saveAsked, 1);
        QVERIFY(!page.isWritingDiagnostics());
        QVERIFY(page.diagnosticsText().isEmpty());
    }

    // The repair page attaches the archive to the product; the attachment
    // limit still holds with it.
    void repairPageAttachesTheArchive() {
        GuiTestEnvironment env;
        plantSecrets();
        ModalWatcher watcher;
        ReportWidgetForm page;
        page.show();
        // The first product item carries its own diagBtn and its own attachment list.
        AddProductForm* item = page.productItems().first();
        QVERIFY(UiHarness::clickButton(item, QStringLiteral("diagBtn")));
        QVERIFY(UiHarness::waitFor([&] { return !item->isWritingDiagnostics(); }, 30000));
        // A prompt here would mean the limit or a write error was hit; its messages, joined with
        // |, become the failure text.
        QVERIFY2(watcher.prompts.isEmpty(), qPrintable(watcher.messages().join(QLatin1Char('|'))));
        QCOMPARE(item->attachments().size(), 1);
        const QString attached = item->attachments().first();
        QVERIFY(AttachmentList::fileName(attached).startsWith(QLatin1String("korvex-diagnostics-")));
        QVERIFY(attached.endsWith(QLatin1String(".tar.gz")));
        // The request sees the archive as its only attachment, the same path the item holds; the
        // test deletes the file itself at the end.
        QCOMPARE(page.request().allAttachments(), QStringList{attached});
        checkArchive(attached);
        QFile::remove(attached);
    }

    void repairPageKeepsTheLimit() {
        GuiTestEnvironment env;
        ModalWatcher watcher;
        ReportWidgetForm page;
        page.show();
        AddProductForm* item = page.productItems().first();
        // A file that fills the limit on its own.
        const QString big = QDir(env.root()).filePath(QStringLiteral("big.bin"));
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Resizing to MaxTotalBytes gives a file exactly at the limit without writing its
            // content, so any further attachment goes over it.
            QVERIFY(f.resize(AttachmentList::MaxTotalBytes));
        }
        QVERIFY(item->addAttachment(big));
        QVERIFY(UiHarness::clickButton(item, QStringLiteral("diagBtn")));
        QVERIFY(UiHarness::waitFor([&] { return !item->isWritingDiagnostics(); }, 30000));
        // The limit prompt can come after the writing has finished, so it gets its own wait of up
        // to 3 s.
        QVERIFY(UiHarness::waitFor([&] { return !watcher.prompts.isEmpty(); }, 3000));
        QCOMPARE(watcher.prompts.first().message,
                 QStringLiteral("附件最多上传大小为50M，请注意上传文件大小!"));
        // The archive is refused and big.bin stays the only attachment.
        QCOMPARE(item->attachments(), QStringList{big});
    }
};

QTEST_MAIN(TestDiagnosticsPages)
#include "tst_diagnosticspages.moc"
