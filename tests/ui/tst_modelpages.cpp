/*
 * Tests the model export and import pages against a ModelPagesRig. The rig supplies a virtual
 * transmitter link with model memory, a file chooser that returns preset paths and records its
 * captions and filters, and a watcher that records modal prompts and answers them with a preset
 * button. The helpers run a start page's button handler and report whether it asked for list page
 * 3 (export) or 4 (import), after which a page built later shows the loaded list with refreshList.
 * Tests then tick rows, map file models to slots and click buttons. They check files under the
 * rig's root, the memory's slot data, names and order table, and the commands sent over the link.
 * Faults set on the memory stand for lost chunks and unanswered commands.
 */
#include "data/DataManager.h"
#include "model/InputShowListForm.h"
#include "model/InputStartWidget.h"
#include "model/InputWidgetForm.h"
#include "model/ModelFile.h"
#include "model/OutPutWidgetForm.h"
#include "model/OutputStartForm.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ModelPagesRig.h"
#include "ui/GuiLook.h"
#include "ui/QDevicesWidgetForm.h"
#include "update/ProgressForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCodec>
#include <QtTest>

namespace {
QCheckBox* row(OutPutWidgetForm& page, int r) {
    // Row r counts from zero, while the box names count from one with two digits. For example, r =
    // 0 gives "checkBox01" and r = 9 gives "checkBox10".
    return page.findChild<QCheckBox*>(QStringLiteral("checkBox%1").arg(r + 1, 2, 10, QLatin1Char('0')));
}
QPushButton* button(QWidget& page, const char* name) { return page.findChild<QPushButton*>(QLatin1String(name)); }
// isVisibleTo(&page) asks whether a row would be visible within the page, so the count works even
// when the page itself is never shown.
int visibleRows(OutPutWidgetForm& page) {
    int n = 0;
    for (int r = 0; r < OutPutWidgetForm::RowsPerPage; ++r)
        n += row(page, r)->isVisibleTo(&page) ? 1 : 0;
    return n;
}
// The model list read through the export start page; true when it asked for the list page.
bool loadModelList() {
    OutputStartForm start;
    QSignalSpy next(&start, &OutputStartForm::nextWidget);
    start.on_pushButton_clicked();
    // The first argument of nextWidget is the requested page index. Only a single emission asking
    // for page 3 counts as success.
    return next.count() == 1 && next.at(0).at(0).toInt() == 3;
}
// The model file checked through the import start page; true when it asked for the file's list page.
bool openModelFile() {
    InputStartWidget start;
    QSignalSpy next(&start, &InputStartWidget::nextWidget);
    start.on_pushButton_clicked();
    return next.count() == 1 && next.at(0).at(0).toInt() == 4;
}
bool readListForImport() {
    // Runs the progress dialog modally in model-list mode. The result is true only when the dialog
    // ends accepted.
    ProgressForm progress(nullptr, QStringLiteral("加载导入模型"), ProgressForm::ModelList, QString());
    return progress.exec() == QDialog::Accepted;
}
// Looks up which mapping row targets the given transmitter slot instead of assuming row and slot
// are equal. Returns -1 when no row has that slot.
int rowOfSlot(const InputWidgetForm& dialog, int slot) {
    for (int r = 0; r < dialog.mapping().rowCount(); ++r)
        if (dialog.mapping().row(r).slot == slot)
            return r;
    return -1;
}
int writes(const VirtualLinkFixture& link, quint32 cmd) { return link.sent(cmd, 1).size(); }
} // namespace

class TestModelPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { GuiLook::initResources(); }

    // Two of eight models exported: the success notice, a file of two models
    // and the index, named after the attached kind of transmitter.
    void exportTwoOfEight_data() {
        QTest::addColumn<int>("productId");
        QTest::newRow("first kind") << 0x8E00;
        QTest::newRow("second kind") << 0x8E02;
    }
    void exportTwoOfEight() {
        QFETCH(int, productId);
        // The rig's transmitter reports the product id of the current row, and the row's memory
        // holds eight models.
        ModelPagesRig rig{quint16(productId)};
        QVERIFY(loadModelList());
        OutPutWidgetForm page;
        page.refreshList();
        QCOMPARE(page.shownNames().size(), 8);
        // The export button stays disabled until at least one model is ticked.
        QVERIFY(!button(page, "pushButton")->isEnabled());
        row(page, 1)->click();
        row(page, 4)->click();
        QVERIFY(button(page, "pushButton")->isEnabled());
        rig.chooser.savePath = rig.path(QStringLiteral("two"));
        button(page, "pushButton")->click();

        QCOMPARE(rig.watcher.messages(), QStringList{QStringLiteral("导出模型文件成功")});
        QCOMPARE(rig.chooser.saveCaption, QStringLiteral("选择保存路径"));
        // Both product ids here lead to the same suggested file name.
        QCOMPARE(QFileInfo(rig.chooser.saveSuggested).fileName(), QStringLiteral("Korvex01-KX-8.kvdll"));
        QVERIFY(rig.chooser.saveFilter.contains(QStringLiteral("*.kvdll")));
        const QByteArray bytes = TestSupport::readFile(rig.path(QStringLiteral("two.kvdll")));
        const quint32 length = rig.memory()->modelLength;
        // The file holds exactly two model bodies of modelLength bytes each, plus one index block
        // of ModelFile::IndexSize.
        QCOMPARE(bytes.size(), int(2 * length + ModelFile::IndexSize));
        ModelFile file;
        QVERIFY(ModelFile::parse(bytes, &file));
        QCOMPARE(file.productId, quint32(productId));
        QCOMPARE(file.records.size(), 2);
        // The records follow the ticked slots in order: slot 1 becomes record 0 and slot 4 becomes
        // record 1, each with its data and name.
        QCOMPARE(file.model(0), rig.memory()->modelSlots.at(1).data);
        QCOMPARE(file.model(1), rig.memory()->modelSlots.at(4).data);
        QCOMPARE(file.records.at(1).name, rig.memory()->modelSlots.at(4).name);
        // Done: the ticks are gone and the transmitter leaves the PC link.
        QVERIFY(!page.isTicked(1) && !row(page, 1)->isChecked());
        // The last command sent is 0x6C with arg2 = 1, the same leave request counted in the
        // main-widget tests.
        QCOMPARE(rig.link.vt.commandLog().last().cmd, quint32(0x6C));
        QCOMPARE(rig.link.vt.commandLog().last().arg2, quint32(1));
    }

    // 25 models: pages of 20 and 5, ticks kept across pages, select-all,
    // and a cancelled save dialog that writes nothing and keeps the ticks.
    void pagingAndTicks() {
        ModelPagesRig rig;
        // 25 models fill a first page of 20 rows and a second page of 5.
        rig.memory()->configure(25, 0x40, 0x20);
        QVERIFY(loadModelList());
        OutPutWidgetForm page;
        page.show();
        page.refreshList();
        // Remembered so the end of the test can check that paging and ticking created no new
        // boxes.
        const int boxes = page.findChildren<QCheckBox*>().size();
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("pageTest"))->text(), QStringLiteral("1/2"));
        QCOMPARE(visibleRows(page), 20);
        QVERIFY(!button(page, "leftPage")->isVisible());
        QVERIFY(button(page, "rightPage")->isVisible());
        button(page, "rightPage")->click();
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("pageTest"))->text(), QStringLiteral("2/2"));
        QCOMPARE(visibleRows(page), 5);
        for (int r = 5; r < 20; ++r)
            QVERIFY(!row(page, r)->isVisibleTo(&page));
        // Row 1 on page 2 shows model 21, which is 20 + 1.
        QCOMPARE(row(page, 1)->text(), page.shownNames().at(21));
        QVERIFY(!button(page, "rightPage")->isVisible());
        QVERIFY(!button(page, "pushButton")->isEnabled());
        row(page, 1)->click();
        QVERIFY(button(page, "pushButton")->isEnabled());
        button(page, "leftPage")->click();
        // A tick belongs to a model, not to a row box: row 1 on page 1 is model 1, which is
        // unticked, and going back to page 2 shows model 21 ticked again.
        QVERIFY(!row(page, 1)->isChecked());
        button(page, "rightPage")->click();
        QVERIFY(row(page, 1)->isChecked());
        QVERIFY(page.isTicked(21));
        row(page, 1)->click();
        QVERIFY(!button(page, "pushButton")->isEnabled());
        // Select-all ticks all 25 models, including those on the page not shown.
        page.findChild<QCheckBox*>(QStringLiteral("checkAll"))->click();
        QVERIFY(button(page, "pushButton")->isEnabled());
        for (int i = 0; i < 25; ++i)
            QVERIFY(page.isTicked(i));
        // Paging and ticking made no new row boxes.
        QCOMPARE(page.findChildren<QCheckBox*>().size(), boxes);

        // An empty save path makes the chooser act as if the dialog was cancelled.
        rig.chooser.savePath.clear();
        button(page, "pushButton")->click();
        QCOMPARE(rig.chooser.saveAsked, 1);
        QVERIFY(QDir(rig.env.root()).entryList({QStringLiteral("*.kvdll")}, QDir::Files).isEmpty());
        // After the cancel the export list still holds all 25 models, the ticks are kept, and no
        // prompt was shown.
        QCOMPARE(DataManager::instance()->exportList.size(), 25);
        QVERIFY(page.isTicked(0) && page.isTicked(24));
        QVERIFY(rig.watcher.prompts.isEmpty());
    }

    // More than a model file holds: refused with a message before any dialog.
    void exportListIsBounded() {
        ModelPagesRig rig;
        // 101 models is one more than the limit of 100 that the refusal message names.
        rig.memory()->configure(101, 0x10, 0x10);
        rig.memory()->faults.unansweredCommands = {0x76}; // slot order: every slot is listed
        QVERIFY(loadModelList());
        OutPutWidgetForm page;
        page.refreshList();
        QCOMPARE(page.shownNames().size(), 101);
        page.findChild<QCheckBox*>(QStringLiteral("checkAll"))->click();
        rig.chooser.savePath = rig.path(QStringLiteral("all.kvdll"));
        button(page, "pushButton")->click();
        // The save dialog is never opened: the limit is checked before it.
        QCOMPARE(rig.chooser.saveAsked, 0);
        QCOMPARE(rig.watcher.prompts.size(), 1);
        QVERIFY(rig.watcher.prompts.at(0).message.contains(QStringLiteral("100")));
        QVERIFY(!QFile::exists(rig.path(QStringLiteral("all.kvdll"))));
    }

    // The save dialog's answer: ".kvdll" added to a bare name; an existing
    // file is replaced only after the user agreed.
    void saveTarget_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("replaced");
        // The replies are object names of the prompt's buttons. pushButton01 agrees to replace,
        // while pushButton02 and closeBtn decline.
        QTest::newRow("bare name") << "backup" << "backup.kvdll" << false << "pushButton01" << true;
        QTest::newRow("own extension kept") << "backup.bak" << "backup.bak" << false << "pushButton01" << true;
        QTest::newRow("existing, replace") << "old.kvdll" << "old.kvdll" << true << "pushButton01" << true;
        QTest::newRow("existing, keep") << "old.kvdll" << "old.kvdll" << true << "pushButton02" << false;
        QTest::newRow("existing, closed") << "old" << "old.kvdll" << true << "closeBtn" << false;
    }
    void saveTarget() {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(bool, existing);
        QFETCH(QString, reply);
        QFETCH(bool, replaced);
        ModelPagesRig rig;
        QVERIFY(loadModelList());
        OutPutWidgetForm page;
        page.refreshList();
        row(page, 0)->click();
        // Written in advance as the existing file, so a declined replacement can be checked byte
        // for byte.
        const QByteArray before("earlier file");
        if (existing)
            QVERIFY(TestSupport::writeFile(rig.path(written), before));
        rig.watcher.setAnswer(reply);
        rig.chooser.savePath = rig.path(answer);
        button(page, "pushButton")->click();
        const QByteArray after = TestSupport::readFile(rig.path(written));
        if (replaced) {
            // A replaced file holds one model body plus the index block.
            QCOMPARE(after.size(), int(rig.memory()->modelLength + ModelFile::IndexSize));
        } else {
            QCOMPARE(after, before);
            // When the user declines, nothing is sent with command 0x69.
            QCOMPARE(rig.link.sent(0x69).size(), 0);
        }
        // A new file gives only the success notice. An existing file gives the replace question,
        // plus the success notice if the user agreed: 2 in that case and 1 otherwise.
        QCOMPARE(rig.watcher.prompts.size(), existing ? (replaced ? 2 : 1) : 1);
    }

    // An export that fails leaves no file behind and an earlier one untouched.
    void failedExportWritesNothing_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("earlier file") << true;
    }
    void failedExportWritesNothing() {
        QFETCH(bool, existing);
        ModelPagesRig rig;
        QVERIFY(loadModelList());
        OutPutWidgetForm page;
        page.refreshList();
        row(page, 2)->click();
        const QString target = rig.path(QStringLiteral("fail.kvdll"));
        if (existing)
            QVERIFY(TestSupport::writeFile(target, "earlier"));
        rig.memory()->faults.lostChunkRegion = 2 + 2;
        // A chunk lost at offset 256 makes the transfer fail partway, after the export has
        // started.
        rig.memory()->faults.lostChunkOffset = 256;
        rig.chooser.savePath = target;
        button(page, "pushButton")->click();
        QVERIFY(rig.watcher.messages().contains(QStringLiteral("USB线已断开，请检查连接")));
        // The target exists afterwards only if it existed before, and an earlier file keeps its
        // old contents.
        QCOMPARE(QFile::exists(target), existing);
        if (existing)
            QCOMPARE(TestSupport::readFile(target), QByteArray("earlier"));
        // The pattern *.kvdll* also matches names with text after the extension, so no leftover
        // file of either form may remain.
        QCOMPARE(QDir(rig.env.root()).entryList({QStringLiteral("*.kvdll*")}, QDir::Files).size(), existing ? 1 : 0);
        // A failed export keeps the tick, so the export can be tried again.
        QVERIFY(page.isTicked(2));
    }

    // A same-kind file's model 0 into slot 3 through the list page and the
    // mapping dialog; with a lost chunk the import fails and the order table
    // stays as it was.
    void importIntoSlot_data() {
        QTest::addColumn<bool>("lostChunk");
        QTest::newRow("import") << false;
        QTest::newRow("lost chunk") << true;
    }
    void importIntoSlot() {
        QFETCH(bool, lostChunk);
        ModelPagesRig rig;
        // A file with two models of the kind 0x8E00.
        const ModelFile file = rig.makeFile(2, 0x8E00);
        QVERIFY(file.writeFile(rig.path(QStringLiteral("in.kvdll"))));
        rig.chooser.openPath = rig.path(QStringLiteral("in.kvdll"));
        QVERIFY(openModelFile());
        QCOMPARE(rig.chooser.openCaption, QStringLiteral("选择文件路径"));
        InputShowListForm list;
        list.refreshList();
        // The list page shows the file's model names, with the third label hidden because there
        // are only two models.
        QCOMPARE(list.shownNames(), (QStringList{"FILE 00", "FILE 01"}));
        QVERIFY(list.findChild<QLabel*>(QStringLiteral("label01"))->text().contains(QStringLiteral("FILE 00")));
        QVERIFY(!list.findChild<QLabel*>(QStringLiteral("label03"))->isVisibleTo(&list));

        const QByteArray orderBefore = rig.memory()->order;
        const QByteArray slotBefore = rig.memory()->modelSlots.at(3).data;
        if (lostChunk) {
            rig.memory()->faults.lostChunkRegion = 3 + 2;
            rig.memory()->faults.lostChunkOffset = 256;
        }
        bool stillOpen = false;
        // The driver runs the callback when an InputWidgetForm opens modally, and sets done once
        // it has run.
        ModalDriver<InputWidgetForm> driver([&](InputWidgetForm* dialog) {
            const int r = rowOfSlot(*dialog, 3);
            // Ticks file model 0, picks the row for slot 3, adds the pair, and confirms.
            dialog->setCandidateChecked(0, true);
            dialog->rowButton(r)->click();
            button(*dialog, "addBtn")->click();
            button(*dialog, "sureBtn")->click();
            stillOpen = dialog->isVisible();
            // After a failure the dialog stays open. Rejecting it lets the modal call return so
            // the test can go on.
            if (stillOpen)
                dialog->reject();
        });
        button(list, "pushButton")->click();
        QVERIFY(driver.done);
        const VirtualModelMemory* m = rig.memory();
        if (!lostChunk) {
            QCOMPARE(rig.watcher.messages(), QStringList{QStringLiteral("导入成功")});
            QVERIFY(!stillOpen);
            QCOMPARE(m->modelSlots.at(3).data, file.model(0));
            QCOMPARE(m->modelSlots.at(3).name, QByteArray("FILE 00"));
            QCOMPARE(m->order.size(), 8);
            QCOMPARE(quint8(m->order.at(3)), quint8(0x83));
            // File model 0 went to slot 3, and file model 1 stayed unmapped (-1).
            QCOMPARE(DataManager::instance()->importTargets, (QList<int>{3, -1}));
        } else {
            QCOMPARE(rig.watcher.messages(), QStringList{QStringLiteral("USB线已断开，请检查连接")});
            QVERIFY(stillOpen);
            // After the lost chunk, the order table is unchanged, nothing was sent with 0x76, and
            // slot 3 still holds its old bytes from offset 256 on.
            QCOMPARE(m->order, orderBefore);
            QCOMPARE(writes(rig.link, 0x76), 0);
            QCOMPARE(m->modelSlots.at(3).data.mid(256), slotBefore.mid(256));
        }
    }

    // Another kind's file: imported without its system data after an explicit
    // yes when the table supports it; a notice and nothing written otherwise.
    void otherKind_data() {
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("proceeds");
        QTest::newRow("supported, yes") << QStringList{"KX-12"} << "pushButton01" << true;
        QTest::newRow("supported, no") << QStringList{"KX-12"} << "pushButton02" << false;
        QTest::newRow("supported, closed") << QStringList{"KX-12"} << "closeBtn" << false;
        QTest::newRow("unsupported") << QStringList{"KX-16"} << "pushButton01" << false;
    }
    void otherKind() {
        QFETCH(QStringList, accepted);
        QFETCH(QString, answer);
        QFETCH(bool, proceeds);
        ModelPagesRig rig;
        DataManager* dm = DataManager::instance();
        dm->transmitterIdList = {{"KX-8", "8E00", "V1", "1", "1", "1", "1"},
                                 {"KX-12", "`8E01", "V1", "1", "1", "1", "1"},
                                 {"KX-16", "8E02", "V1", "1", "1", "1", "1"}};
        // The list of accepted kinds for the connected model decides whether the question offers
        // the import or says it is not supported (checked below).
        dm->modelInputList = {ModelInputEntry{QStringLiteral("KX-8"), accepted}};
        rig.memory()->configure(20, 0x40, 0x20);
        const QByteArray systemBefore = rig.memory()->systemData;
        const ModelFile file = rig.makeFile(20, 0x8E01, true);
        QVERIFY(file.writeFile(rig.path(QStringLiteral("other.kvdll"))));
        rig.chooser.openPath = rig.path(QStringLiteral("other.kvdll"));
        rig.watcher.setAnswer(answer);
        // Opening the file succeeds only in the row where the import proceeds.
        QCOMPARE(openModelFile(), proceeds);
        // Every row, including the unsupported one, shows exactly one prompt.
        QCOMPARE(rig.watcher.prompts.size(), 1);
        const QString question = rig.watcher.prompts.at(0).message;
        QCOMPARE(question.contains(QStringLiteral("不支持")), accepted == QStringList{"KX-16"});
        if (!proceeds) {
            // When the import is refused, nothing is sent with command 0x69, 0x6A or 0x6B.
            QCOMPARE(writes(rig.link, 0x69) + writes(rig.link, 0x6A) + writes(rig.link, 0x6B), 0);
            return;
        }
        // The import is marked as coming from another kind of transmitter.
        QVERIFY(!dm->importSameDevice);
        // Answers yes to any prompt that comes later in this row.
        rig.watcher.setAnswer(QStringLiteral("pushButton01"));
        QVERIFY(readListForImport());
        InputWidgetForm dialog;
        QCOMPARE(dialog.mapping().rowCount(), 20);
        // Every slot holds a model: each file model goes into its own chosen row.
        for (int k = 0; k < 20; ++k) {
            dialog.setCandidateChecked(k, true);
            dialog.rowButton(k)->click();
            button(dialog, "addBtn")->click();
        }
        button(dialog, "sureBtn")->click();
        QCOMPARE(rig.watcher.messages().last(), QStringLiteral("导入成功"));
        // The transmitter's system data is left exactly as it was.
        QCOMPARE(rig.memory()->systemData, systemBefore);
        // One 0x69 command is sent for each of the 20 imported models.
        QCOMPARE(rig.link.sent(0x69, 1).size(), 20 * 1);
        QCOMPARE(rig.memory()->modelSlots.at(19).data, file.model(19));
    }

    // Names typed in the mapping dialog reach the transmitter as their
    // 8-bit bytes; too long or without byte form they are refused.
    void typedNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("arrived");
        QTest::newRow("chinese") << QStringLiteral("飞机一号") << QByteArray("\xB7\xC9\xBB\xFA\xD2\xBB\xBA\xC5");
        QTest::newRow("ascii") << QStringLiteral("Glider") << QByteArray("Glider");
        // Eleven Chinese characters take 22 bytes in GBK, which the dialog refuses as too long.
        QTest::newRow("22 bytes") << QStringLiteral("滑翔机滑翔机滑翔机滑翔") << QByteArray();
        // This character has no GBK form, so the name is refused.
        QTest::newRow("no byte form") << QStringLiteral("\U0001F681") << QByteArray();
    }
    void typedNames() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, arrived);
        QTextCodec* previous = QTextCodec::codecForLocale();
        // The dialog encodes names with the locale codec. The test sets GBK here and restores the
        // previous codec once the dialog's scope has closed.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("GBK"));
        ModelPagesRig rig;
        QVERIFY(rig.makeFile(1, 0x8E00).writeFile(rig.path(QStringLiteral("one.kvdll"))));
        rig.chooser.openPath = rig.path(QStringLiteral("one.kvdll"));
        QVERIFY(openModelFile());
        QVERIFY(readListForImport());
        const QByteArray nameBefore = rig.memory()->modelSlots.at(5).name;
        {
            InputWidgetForm dialog;
            // The mapping row is looked up by slot 5 rather than assumed.
            const int r = rowOfSlot(dialog, 5);
            dialog.setCandidateChecked(0, true);
            dialog.rowButton(r)->click();
            button(dialog, "addBtn")->click();
            QLineEdit* edit = dialog.rowEdit(r);
            // Adding the pair enables the row's name field and fills it with the file model's
            // name.
            QVERIFY(edit->isEnabled());
            QCOMPARE(edit->text(), QStringLiteral("FILE 00"));
            edit->setText(typed);
            button(dialog, "sureBtn")->click();
            if (arrived.isEmpty()) {
                // A refused name gives one prompt, puts back "FILE 00", and leaves confirming
                // possible.
                QCOMPARE(rig.watcher.prompts.size(), 1);
                QCOMPARE(edit->text(), QStringLiteral("FILE 00"));
                QVERIFY(button(dialog, "sureBtn")->isEnabled());
            }
        }
        QTextCodec::setCodecForLocale(previous);
        if (arrived.isEmpty()) {
            QCOMPARE(rig.memory()->modelSlots.at(5).name, nameBefore);
            // After a refusal, slot 5 keeps its old name and nothing is sent with command 0x6B.
            QCOMPARE(rig.link.sent(0x6B).size(), 0);
        } else {
            QCOMPARE(rig.watcher.messages(), QStringList{QStringLiteral("导入成功")});
            QCOMPARE(rig.memory()->modelSlots.at(5).name, arrived);
        }
    }

    // On the device page: the start pages lead to their list pages, filled
    // afresh; refresh goes back through the start page.
    void devicePageFlow() {
        ModelPagesRig rig;
        QDevicesWidgetForm devices;
        auto* start = devices.findChild<OutputStartForm*>();
        auto* list = devices.findChild<OutPutWidgetForm*>();
        auto* fileStart = devices.findChild<InputStartWidget*>();
        auto* fileList = devices.findChild<InputShowListForm*>();
        QVERIFY(start && list && fileStart && fileList);
        // Starting the export switches the device page to inner page 3, which shows the eight
        // models.
        start->on_pushButton_clicked();
        QCOMPARE(devices.currentInnerPage(), 3);
        QCOMPARE(list->shownNames().size(), 8);
        // After the memory is changed to three models, the refresh button reads the list again
        // through the start page and stays on page 3.
        rig.memory()->configure(3, 0x40, 0x20);
        button(*list, "pushButton_2")->click();
        QCOMPARE(devices.currentInnerPage(), 3);
        QCOMPARE(list->shownNames().size(), 3);

        QVERIFY(rig.makeFile(2, 0x8E00).writeFile(rig.path(QStringLiteral("dev.kvdll"))));
        rig.chooser.openPath = rig.path(QStringLiteral("dev.kvdll"));
        // Starting the import opens inner page 4 with the file's two models, and no prompt is
        // shown.
        fileStart->on_pushButton_clicked();
        QCOMPARE(devices.currentInnerPage(), 4);
        QCOMPARE(fileList->shownNames().size(), 2);
        QVERIFY(rig.watcher.prompts.isEmpty());
    }

    // More file models than free rows: the excess is refused with the warning.
    void overAdding() {
        ModelPagesRig rig;
        rig.memory()->configure(6, 0x40, 0x20);
        rig.memory()->order = QByteArray("\x00\x01\x02\x7F\x7F\x7F", 6); // three used, three free
        QVERIFY(rig.makeFile(5, 0x8E00).writeFile(rig.path(QStringLiteral("five.kvdll"))));
        rig.chooser.openPath = rig.path(QStringLiteral("five.kvdll"));
        QVERIFY(openModelFile());
        QVERIFY(readListForImport());
        InputWidgetForm dialog;
        QCOMPARE(dialog.mapping().rowCount(), 6);
        // Of the 6 rows, 3 are free.
        QCOMPARE(dialog.mapping().freeRowCount(), 3);
        // The "checkBox" box ticks all five file models at once.
        dialog.findChild<QCheckBox*>(QStringLiteral("checkBox"))->click();
        button(dialog, "addBtn")->click();
        QCOMPARE(rig.watcher.messages(),
                 QStringList{QStringLiteral("添加的模型数量大于遥控器支持导入模型数量，超出的部分添加无效!")});
        // The first three models take free slots 3, 4 and 5. The two that do not fit stay at -1,
        // and the warning is shown.
        QCOMPARE(dialog.mapping().targets(), (QList<int>{3, 4, 5, -1, -1}));
        // The reset button clears every mapping.
        button(dialog, "respeatBtn")->click();
        QVERIFY(!dialog.mapping().anyMapped());
    }
};

QTEST_MAIN(TestModelPages)
#include "tst_modelpages.moc"
