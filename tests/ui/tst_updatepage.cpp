/*
 * Runs UpdateWidgetForm, the firmware update page, end to end against a reference server process
 * and a virtual transmitter link. initTestCase starts the server and fetches its device catalogue
 * and product ID lists once. init then gives each case a fresh environment, a freshly opened link
 * with no receiver present, the demo transmitter in DataManager and a shown page, and cleanup
 * tears these down in reverse order. A case clicks a page button and lets PageDriver answer every
 * modal window that comes up. It then checks the recorded tips, windows and progress texts against
 * what the virtual flash, receiver, model memory and command log received.
 */
#include "data/DataManager.h"
#include "data/DeviceCatalogue.h"
#include "data/ProductIdLists.h"
#include "device/DeviceHotPlug.h"
#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "model/ModelBackup.h"
#include "model/ModelFile.h"
#include "platform/Clock.h"
#include "refserver/RefServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/ShowToopTipsForm.h"
#include "update/ProgressForm.h"
#include "update/QGifWidgetForm.h"
#include "update/HelpVideoWindow.h"
#include "update/SelectUpdateForm.h"
#include "update/UpdateWidgetForm.h"
#include "virtualtx/VirtualFlash.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualModelMemory.h"
#include "virtualtx/VirtualReceiver.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Answers every modal window the page opens, the way a user would, and
// records what was shown.
class PageDriver : public QObject {
public:
    // The application-wide filter sees the Show event of every window. The 10 ms timer is needed
    // because the progress text changes while its dialog stays shown, which no Show event reports.
    PageDriver() {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, &PageDriver::poll);
        m_timer.start(10);
    }
    // Removing the filter here keeps the application from calling into a destroyed driver.
    ~PageDriver() override { qApp->removeEventFilter(this); }

    QStringList messages;           // every tip shown
    QStringList windows;            // release dialog and help windows, by class
    QStringList progress;           // texts of the progress dialog's percentage, as they changed
    QStringList progressTitles;     // titles of the progress dialogs
    // Object name of the tip button to press for a message (default pushButton01).
    std::function<QString(const QString&)> answer;
    // Works the release dialog; default: the release named `release`, then "确定更新".
    std::function<void(SelectUpdateForm*)> choose;
    // Tree item text the default choose picks; a case that keeps the default must set it, or the
    // pick fails the test.
    QString release;

    // Searches the whole tree, children included, for an item whose text matches exactly. The
    // first match wins, and null is returned when there is none.
    static QTreeWidgetItem* findRelease(SelectUpdateForm* form, const QString& text) {
        const QList<QTreeWidgetItem*> items = form->tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // Selects the item, then builds the model index of that same item. For a child this goes
    // through the parent's row, so the second release under the first model becomes index(1, 0,
    // index(0, 0)); a top-level item uses its own row.
    static bool pick(SelectUpdateForm* form, const QString& text) {
        QTreeWidgetItem* item = findRelease(form, text);
        if (!item)
            return false;
        form->tree()->setCurrentItem(item);
        QAbstractItemModel* model = form->tree()->model();
        QTreeWidgetItem* parent = item->parent();
        const QModelIndex index =
            parent ? model->index(parent->indexOfChild(item), 0,
                                  model->index(form->tree()->indexOfTopLevelItem(parent), 0))
                   : model->index(form->tree()->indexOfTopLevelItem(item), 0);
        // Calls the form's double-click slot directly instead of sending mouse events, so the item
        // need not be scrolled into view.
        form->OnlineTreeViewDoubleClick(index);
        return true;
    }

protected:
    // Every dialog is answered once per showing, whatever comes up in between.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only top-level windows count; child widgets showing inside them do not.
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            handle(static_cast<QWidget*>(watched));
        // Returning false lets the window still receive its Show event.
        return false;
    }

private:
    // Adds the label only when it differs from the last entry, so repeated polls of the same
    // percentage add nothing.
    void poll() {
        if (auto* p = qobject_cast<ProgressForm*>(QApplication::activeModalWidget())) {
            const QString text = UiHarness::labelText(p, QStringLiteral("progressLabel"));
            if (progress.isEmpty() || progress.last() != text)
                progress << text;
        }
    }

    void handle(QWidget* w) {
        // The first percentage is taken here at show time, before the first poll can see the
        // dialog.
        if (auto* p = qobject_cast<ProgressForm*>(w)) {
            progressTitles << UiHarness::labelText(p, QStringLiteral("nameLabel"));
            progress << UiHarness::labelText(p, QStringLiteral("progressLabel"));
        } else if (auto* tip = qobject_cast<ShowToopTipsForm*>(w)) {
            const QString message = UiHarness::labelText(tip, QStringLiteral("textLabel"));
            messages << message;
            // Without an answer function every tip gets pushButton01.
            const QString button = answer ? answer(message) : QStringLiteral("pushButton01");
            // The tip can be gone by the time the deferred click runs; the QPointer is then null
            // and the click is skipped.
            QPointer<ShowToopTipsForm> guard(tip);
            // Deferred with a zero timer so the click arrives after the Show event, not inside it.
            // If the named button cannot be clicked, the close button ends the tip so the run
            // cannot hang on a wrong name.
            QTimer::singleShot(0, this, [guard, button] {
                // An empty answer leaves the tip to the test.
                if (guard && !button.isEmpty() && !UiHarness::clickButton(guard, button))
                    UiHarness::clickButton(guard, QStringLiteral("closeBtn"));
            });
        } else if (auto* form = qobject_cast<SelectUpdateForm*>(w)) {
            // The same default driving as for tips: the dialog is recorded now and worked from the
            // event loop.
            windows << QStringLiteral("SelectUpdateForm");
            QPointer<SelectUpdateForm> guard(form);
            // A set choose replaces the default pick-and-confirm entirely.
            QTimer::singleShot(0, this, [this, guard] {
                if (!guard)
                    return;
                if (choose) {
                    choose(guard);
                    return;
                }
                // qFail records the failure, but sureBtn is still clicked so the dialog ends and
                // the click in the case returns.
                if (!pick(guard, release))
                    QTest::qFail(qPrintable(QStringLiteral("release %1 not offered").arg(release)), __FILE__, __LINE__);
                UiHarness::clickButton(guard, QStringLiteral("sureBtn"));
            });
        } else if (qobject_cast<QGifWidgetForm*>(w) || w->inherits("QVideoWidgetForm")) {
            // className gives names such as QGifWidgetForm. The video window is matched by that
            // name through inherits because its class is not included here.
            windows << QString::fromLatin1(w->metaObject()->className());
            QPointer<QWidget> guard(w);
            // Help windows are dismissed with their sure button once shown, so the release dialog
            // gets control back.
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    UiHarness::clickButton(guard, QStringLiteral("sureBtn"));
            });
        }
    }

    // Drives poll for the driver's whole lifetime.
    QTimer m_timer;
};

// The tip shown before a transmitter update. goUpdate and the checks compare messages against this
// exact text.
const QString BackupQuestion = QStringLiteral("升级固件会重写模型数据，请先备份模型数据再操作!");
// The backup question goes on to the update; every other tip is acknowledged.
QString goUpdate(const QString& message) {
    // On the backup question pushButton02 carries on to the update, while pushButton01 leads to
    // the backup page in backupQuestion below. Any other tip is acknowledged with pushButton01.
    return message == BackupQuestion ? QStringLiteral("pushButton02") : QStringLiteral("pushButton01");
}

// Keeps the recorded 0x6C commands whose arg2 is 2. The cases read an empty result as the
// transmitter never having been switched into update mode.
QVector<VirtualCommand> updateModeEntries(const VirtualLinkFixture& link) {
    QVector<VirtualCommand> out;
    for (const VirtualCommand& c : link.sent(0x6C))
        if (c.arg2 == 2)
            out << c;
    return out;
}
} // namespace

// The server, the catalogue copies and the parsed lists live for the whole run. DataManager is a
// process-wide instance, so attachDemoTransmitter copies these lists back into it before each
// case.
class TestUpdatePage : public QObject {
    Q_OBJECT

    RefServerProcess server;
    // Holds the catalogue copies and also serves as scratch space for served and the video file.
    QTemporaryDir catalogueDir;
    QList<DirectDeviceEntry> directDevices;
    QList<IndirectDeviceEntry> indirectDevices;
    QList<QStringList> transmitterRows;
    QList<QStringList> receiverRows;

    // These three are created anew in init and dropped in cleanup; dm survives across cases.
    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<VirtualLinkFixture> link;
    std::unique_ptr<UpdateWidgetForm> page;
    DataManager* dm = nullptr;

    // Downloads one server path into a fixed scratch file, removing any earlier copy first. It
    // returns the file's bytes, or an empty array if the fetch fails.
    QByteArray served(const QString& path) {
        const QString local = catalogueDir.filePath(QStringLiteral("served.bin"));
        QFile::remove(local);
        if (!UiHarness::fetch(QUrl(server.baseUrl() + path), local))
            return QByteArray();
        return TestSupport::readFile(local);
    }
    // The demo transmitter KX-8 on the link, the catalogue of the reference server in the store.
    void attachDemoTransmitter() {
        // Restores the lists saved by initTestCase, because failedDownload and help edit
        // dm->directDevices in place.
        dm->directDevices = directDevices;
        dm->indirectDevices = indirectDevices;
        dm->transmitterIdList = transmitterRows;
        dm->receiverIdList = receiverRows;
        dm->currentDeviceName = QStringLiteral("KX-8");
        dm->currentDeviceType = QStringLiteral("1");
        dm->currentDeviceProductId = 0x8E00;
        DeviceCatalogue::takeCurrentTransmitter(dm, QStringLiteral("KX-8"));
    }
    // An address of the reference server with a test hook in front of its path.
    QString hooked(const QString& url, const QString& hook) const {
        // Replaces every occurrence of the base in a copy. With base B and hook _close/, B +
        // files/x.bin becomes B + _close/files/x.bin.
        QString out = url;
        return out.replace(server.baseUrl(), server.baseUrl() + hook);
    }
    // QVERIFY here fails the case but returns only from this helper, so the calling case
    // continues.
    void click(const QString& button) { QVERIFY(UiHarness::clickButton(page.get(), button)); }

private slots:
    void initTestCase() {
        // Turns off debug output of every logging category for the run.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        GuiLook::initResources();
        dm = DataManager::instance();
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        QVERIFY(catalogueDir.isValid());
        const QString ini = catalogueDir.filePath(QStringLiteral("OnlineDevice.ini"));
        // The catalogue and both product ID lists are fetched once into the temporary folder and
        // parsed. Their parsed forms are what every case restores.
        QVERIFY(UiHarness::fetch(QUrl(server.baseUrl() + QStringLiteral("files/catalogue/OnlineDevice.ini")), ini));
        const QString tx = catalogueDir.filePath(QStringLiteral("tx.csv"));
        const QString rx = catalogueDir.filePath(QStringLiteral("rx.csv"));
        QVERIFY(UiHarness::fetch(
            QUrl(server.baseUrl() + QStringLiteral("files/catalogue/Product_ID_List._Sendor.csv")), tx));
        QVERIFY(UiHarness::fetch(QUrl(server.baseUrl() + QStringLiteral("files/catalogue/Product_ID_List.csv")), rx));
        // Clears DataManager before loading, so the saved catalogue holds only what the file gave.
        dm->reset();
        DeviceCatalogue::loadDeviceCatalogue(dm, ini);
        directDevices = dm->directDevices;
        indirectDevices = dm->indirectDevices;
        QVERIFY(ProductIdLists::readList(tx, ProductIdLists::TransmitterFields, &transmitterRows));
        QVERIFY(ProductIdLists::readList(rx, ProductIdLists::ReceiverFields, &receiverRows));
        // Both catalogue lists must be non-empty, since the cases look up KX-8 in them.
        QVERIFY(!directDevices.isEmpty() && !indirectDevices.isEmpty());
    }

    void init() {
        env = std::make_unique<GuiTestEnvironment>();
        link = std::make_unique<VirtualLinkFixture>();
        // Every case starts with a freshly opened link and no receiver present; cases that need a
        // receiver switch it on themselves.
        QVERIFY(link->openFresh());
        link->vt.identity()->receiverPresent = false;
        attachDemoTransmitter();
        // Built only after dm holds the demo transmitter.
        page = std::make_unique<UpdateWidgetForm>();
        page->show();
    }
    void cleanup() {
        // The reverse of init's order: the page goes before the link and environment it was built
        // with.
        page.reset();
        link.reset();
        env.reset();
        // Clears the folder hook that manualIntoChosenFolder sets, so later cases do not use it.
        SelectUpdateForm::setFolderAsker(nullptr);
    }

    // A present receiver stops a transmitter update before anything starts: there is a single tip,
    // no release dialog and no update-mode switch.
    void receiverPoweredStopsTheUpdate() {
        link->vt.identity()->receiverPresent = true;
        PageDriver driver;
        click(QStringLiteral("sendorBtn"));
        QCOMPARE(driver.messages, QStringList{QStringLiteral("请关闭接收机再操作")});
        QVERIFY(driver.windows.isEmpty());
        QVERIFY(updateModeEntries(*link).isEmpty());
    }

    // exportAllowed is set on dm for each row. Only pushButton01 switches the page, to index 1;
    // the close button never does.
    void backupQuestion_data() {
        QTest::addColumn<bool>("exportAllowed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("switches");
        QTest::newRow("close button") << true << "closeBtn" << 0;
        QTest::newRow("go back up") << true << "pushButton01" << 1;
        QTest::newRow("close without back-up choice") << false << "closeBtn" << 0;
    }
    // Only "去更新" goes on; a dismissed question starts nothing.
    void backupQuestion() {
        QFETCH(bool, exportAllowed);
        QFETCH(QString, button);
        QFETCH(int, switches);
        dm->exportAllowed = exportAllowed;
        // Counts emissions of the page-switch signal caused by the answer.
        QSignalSpy pageSwitch(page.get(), &UpdateWidgetForm::onSetCurrentIndex01);
        PageDriver driver;
        // Every tip gets the row's button, including the backup question.
        driver.answer = [button](const QString&) { return button; };
        click(QStringLiteral("sendorBtn"));
        QCOMPARE(driver.messages, QStringList{BackupQuestion});
        QVERIFY(driver.windows.isEmpty());
        // Whatever the answer, the release dialog never opens and no update-mode switch is sent.
        QCOMPARE(pageSwitch.count(), switches);
        if (switches)
            QCOMPARE(pageSwitch.first().first().toInt(), 1);
        QVERIFY(updateModeEntries(*link).isEmpty());
    }

    void escapeOnTheBackupQuestionStartsNothing() {
        PageDriver driver;
        // An empty answer leaves the tip to the Escape timer instead of the driver.
        driver.answer = [](const QString&) { return QString(); };
        QTimer escape;
        connect(&escape, &QTimer::timeout, this, [] {
            if (auto* tip = qobject_cast<ShowToopTipsForm*>(QApplication::activeModalWidget()))
                QTest::keyClick(tip, Qt::Key_Escape);
        });
        // Started before the click; it fires every 20 ms while the tip is modal and sends Escape
        // to it.
        escape.start(20);
        click(QStringLiteral("sendorBtn"));
        QCOMPARE(driver.messages, QStringList{BackupQuestion});
        QVERIFY(driver.windows.isEmpty());
    }

    // The whole run in real time: both images from the server, rising
    // percentages, "更新成功", the flash holds the images, and the
    // transmitter that comes back is asked again and shows its new version.
    void transmitterUpdateEndToEnd() {
        // A null instance makes Clock use real time, as the existing note requires.
        Clock::setInstance(nullptr); // real time: the progress timer must see the run
        DeviceHotPlug hot;
        hot.setKnownModels(DeviceHotPlug::knownModelsFrom(transmitterRows));
        // The link reports removal through this listener. The call is queued onto hot's event
        // loop, so handleRemoval runs from there rather than inside the link's code.
        link->vt.setRemovalListener([&hot](const QString& path) {
            QMetaObject::invokeMethod(&hot, [&hot, path] { hot.handleRemoval(path); }, Qt::QueuedConnection);
        });
        // Closing the device makes the hot-plug polling find and attach it again, as it would
        // after a real plug-in.
        link->usb->closeDevice();
        QTimer poll;
        connect(&poll, &QTimer::timeout, &hot, &DeviceHotPlug::handleTimeoutDevice);
        poll.start(100);
        // Waits up to 5 s for attachment, then up to 10 s for the identity query to end and the
        // link to be free.
        QTRY_VERIFY_WITH_TIMEOUT(hot.deviceAttached(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!hot.queryRunning() && !LinkBusyState::instance()->isBusy(), 10000);
        // Puts the demo transmitter back into dm once the query is over.
        attachDemoTransmitter();
        // Each later identity query refreshes the panels, which is how the new version appears at
        // the end.
        connect(&hot, &DeviceHotPlug::identityQueryFinished, page.get(), &UpdateWidgetForm::refreshPanels);
        page->refreshPanels();
        QCOMPARE(page->valueLabel(QStringLiteral("txFirmwareValue"))->text(), QStringLiteral("1.0.0"));
        // Automatic backup is switched off, so the run goes straight to the update.
        page->findChild<QCheckBox*>(QStringLiteral("autoBackupCheck"))->setChecked(false);

        // The served images are fetched separately so the flash contents can be compared byte for
        // byte.
        const QByteArray internal = served(QStringLiteral("files/firmware/KX-8_V1.1.0.bin"));
        const QByteArray external = served(QStringLiteral("files/firmware/KX-8_V1.1.0_res.bin"));
        QVERIFY(!internal.isEmpty() && !external.isEmpty());
        PageDriver driver;
        driver.answer = goUpdate;
        driver.release = QStringLiteral("KX-8_V1.1.0");
        click(QStringLiteral("sendorBtn"));

        QCOMPARE(driver.windows, QStringList{QStringLiteral("SelectUpdateForm")});
        QCOMPARE(driver.progressTitles, QStringList{QStringLiteral("发射机更新中...")});
        QCOMPARE(driver.messages, (QStringList{BackupQuestion, QStringLiteral("更新成功")}));
        // Each text such as "42%" becomes 42 once the percent sign is removed. The run needs at
        // least three values, never falling, with the first below the last.
        QList<int> values;
        for (const QString& t : driver.progress)
            values << QString(t).remove(QLatin1Char('%')).toInt();
        QVERIFY2(values.size() >= 3, qPrintable(driver.progress.join(QLatin1Char(' '))));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(values.first() < values.last());

        VirtualFlash* flash = link->vt.module<VirtualFlash>();
        // Only the prefix of each flash area as long as the image is compared.
        QCOMPARE(flash->internalRange(0, quint32(internal.size())), internal);
        QCOMPARE(flash->externalRange(0, quint32(external.size())), external);
        // The transmitter must be reset exactly once.
        QCOMPARE(flash->resets, 1);
        QVERIFY(!dm->transmitterUpdateRunning);
        // No copy of the images is left for a later update.
        QVERIFY(!QFile::exists(dm->fileDirectory + QStringLiteral("KX-8_V1.1.0.bin")));
        QVERIFY(!QFile::exists(dm->fileDirectory + QStringLiteral("KX-8_V1.1.0_res.bin")));

        // Waits up to 20 s for the reconnected transmitter to be asked again and show 1.1.0.
        QTRY_COMPARE_WITH_TIMEOUT(page->valueLabel(QStringLiteral("txFirmwareValue"))->text(),
                                  QStringLiteral("1.1.0"), 20000);
        QCOMPARE(dm->txFirmwareVersion, QStringLiteral("1.1.0"));
        poll.stop();
        // The listener captures hot by reference and hot ends with this case, so the listener is
        // cleared here.
        link->vt.setRemovalListener(nullptr);
    }

    // Every 0x05 command must carry arg3 1 and no 0x04 command may be sent, while the internal
    // image still lands in flash.
    void releaseWithoutExternalImage() {
        page->findChild<QCheckBox*>(QStringLiteral("autoBackupCheck"))->setChecked(false);
        PageDriver driver;
        driver.answer = goUpdate;
        driver.release = QStringLiteral("KX-8_V0.9.8");
        click(QStringLiteral("sendorBtn"));
        QCOMPARE(driver.messages.last(), QStringLiteral("更新成功"));
        const QVector<VirtualCommand> writes = link->sent(0x05);
        QVERIFY(!writes.isEmpty());
        for (const VirtualCommand& c : writes)
            QCOMPARE(c.arg3, 1u);
        QVERIFY(link->sent(0x04).isEmpty());
        const QByteArray internal = served(QStringLiteral("files/firmware/KX-8_V0.9.8.bin"));
        QCOMPARE(link->vt.module<VirtualFlash>()->internalRange(0, quint32(internal.size())), internal);
    }

    // The hook is a path prefix the reference server acts on. internalFails chooses whether the
    // bin URL or the falsh URL gets it.
    void failedDownload_data() {
        QTest::addColumn<QString>("hook");
        QTest::addColumn<bool>("internalFails");
        QTest::newRow("external 404") << "_status/404/" << false;
        QTest::newRow("internal dropped") << "_close/" << true;
        QTest::newRow("external dropped") << "_close/" << false;
    }
    // A file that does not arrive: the failure is told, nothing is left
    // behind and the transmitter never enters update mode.
    void failedDownload() {
        QFETCH(QString, hook);
        QFETCH(bool, internalFails);
        // Only KX-8's first bin or falsh entry is rewritten.
        for (DirectDeviceEntry& e : dm->directDevices) {
            if (e.name != QLatin1String("KX-8"))
                continue;
            QString& url = internalFails ? e.bin[0] : e.falsh[0];
            url = hooked(url, hook);
        }
        // Taken again, because attachDemoTransmitter had taken the transmitter before the URLs
        // changed.
        DeviceCatalogue::takeCurrentTransmitter(dm, QStringLiteral("KX-8"));
        PageDriver driver;
        driver.answer = goUpdate;
        driver.release = QStringLiteral("KX-8_V1.1.0");
        click(QStringLiteral("sendorBtn"));
        // At least the backup question and the failure tip must appear, and the failure must name
        // the file that did not arrive.
        QVERIFY2(driver.messages.size() >= 2, qPrintable(driver.messages.join(QLatin1Char('|'))));
        const QString failed = internalFails ? QStringLiteral("KX-8_V1.1.0.bin") : QStringLiteral("KX-8_V1.1.0_res.bin");
        QVERIFY2(driver.messages.last().contains(failed), qPrintable(driver.messages.last()));
        QVERIFY(!driver.messages.contains(QStringLiteral("更新成功")));
        QVERIFY(driver.progressTitles.isEmpty());
        QVERIFY(updateModeEntries(*link).isEmpty());
        QVERIFY(link->sent(0x05).isEmpty());
        // No file whose name contains .bin may remain in the file folder; filter matches
        // substrings.
        QCOMPARE(QDir(dm->fileDirectory).entryList(QDir::Files).filter(QStringLiteral(".bin")), QStringList());
    }

    // A stale or partial copy left in the file folder is never sent: the page
    // fetches the release again and sends what arrived.
    void staleLocalCopyIsReplaced() {
        page->findChild<QCheckBox*>(QStringLiteral("autoBackupCheck"))->setChecked(false);
        // Plants a short stale file under the release's own name. The flash must end up with the
        // served image, not these bytes.
        QVERIFY(TestSupport::writeFile(dm->fileDirectory + QStringLiteral("KX-8_V0.9.8.bin"), "partial"));
        PageDriver driver;
        driver.answer = goUpdate;
        driver.release = QStringLiteral("KX-8_V0.9.8");
        click(QStringLiteral("sendorBtn"));
        QCOMPARE(driver.messages.last(), QStringLiteral("更新成功"));
        const QByteArray internal = served(QStringLiteral("files/firmware/KX-8_V0.9.8.bin"));
        QCOMPARE(link->vt.module<VirtualFlash>()->internalRange(0, quint32(internal.size())), internal);
    }

    // The flash fault fails the checksum. The page must show the failure text, leave no progress
    // dialog behind and clear its running flag.
    void crcFault() {
        page->findChild<QCheckBox*>(QStringLiteral("autoBackupCheck"))->setChecked(false);
        link->vt.module<VirtualFlash>()->faults.badCrc16 = true;
        PageDriver driver;
        driver.answer = goUpdate;
        driver.release = QStringLiteral("KX-8_V1.0.3");
        click(QStringLiteral("sendorBtn"));
        QCOMPARE(driver.messages.last(), QStringLiteral("更新失败！请重试！失败原因：CRC校验错误!"));
        QVERIFY(!qobject_cast<ProgressForm*>(QApplication::activeModalWidget()));
        QVERIFY(page->findChildren<ProgressForm*>().isEmpty());
        QVERIFY(!dm->transmitterUpdateRunning);
    }

    void autoBackup_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("lostChunk");
        QTest::newRow("on") << true << false;
        QTest::newRow("off") << false << false;
        QTest::newRow("on, backup fails") << true << true;
    }
    // The switch is remembered; with it on every update starts with a full
    // export, and a failed export stops the update before update mode.
    void autoBackup() {
        QFETCH(bool, enabled);
        QFETCH(bool, lostChunk);
        VirtualModelMemory* mem = link->vt.module<VirtualModelMemory>();
        mem->configure(3, 0x180, 0x60);
        if (lostChunk) {
            mem->faults.lostChunkRegion = 2 + 1;
            mem->faults.lostChunkOffset = 0;
        }
        // On by default, with nothing stored until the box is toggled.
        QVERIFY(page->autoBackupEnabled()); // on by default
        QCOMPARE(dm->setting(UpdateWidgetForm::autoBackupKey()), QString());
        auto* box = page->findChild<QCheckBox*>(QStringLiteral("autoBackupCheck"));
        // Setting the opposite first makes the second call a real change, so the value is stored
        // even when it equals the default.
        box->setChecked(!enabled);
        box->setChecked(enabled);
        QCOMPARE(dm->setting(UpdateWidgetForm::autoBackupKey()), enabled ? QStringLiteral("1") : QStringLiteral("0"));
        // A second page reads the stored value back.
        UpdateWidgetForm second;
        QCOMPARE(second.autoBackupEnabled(), enabled);

        PageDriver driver;
        driver.answer = goUpdate;
        driver.release = QStringLiteral("KX-8_V0.9.8");
        click(QStringLiteral("sendorBtn"));
        const QString backupDir = ModelBackup::backupDirectory();
        // The backup folder is the Backup folder beside the file folder.
        QCOMPARE(QDir::cleanPath(backupDir), QDir::cleanPath(dm->fileDirectory + QStringLiteral("../Backup")));
        const QStringList files = QDir(backupDir).entryList({QStringLiteral("*.kvdll")}, QDir::Files);
        // Three outcomes: no backup and a plain update, a failed backup with no update, or one
        // backup file followed by the update.
        if (!enabled) {
            QCOMPARE(files, QStringList());
            QCOMPARE(driver.progressTitles, QStringList{QStringLiteral("发射机更新中...")});
            QCOMPARE(driver.messages.last(), QStringLiteral("更新成功"));
        } else if (lostChunk) {
            // A failed export leaves no file, shows only the backup progress and a tip with the
            // failure prefix, never switches to update mode and never downloads the image.
            QCOMPARE(files, QStringList());
            QCOMPARE(driver.progressTitles, QStringList{QStringLiteral("备份模型中...")});
            QVERIFY2(driver.messages.last().startsWith(QStringLiteral("自动备份模型失败，未开始更新：")),
                     qPrintable(driver.messages.last()));
            QVERIFY(updateModeEntries(*link).isEmpty());
            QVERIFY(!QFile::exists(dm->fileDirectory + QStringLiteral("KX-8_V0.9.8.bin")));
        } else {
            // A successful export writes exactly one .kvdll file, whose records and system data
            // must match the virtual memory.
            QCOMPARE(files.size(), 1);
            QCOMPARE(driver.progressTitles,
                     (QStringList{QStringLiteral("备份模型中..."), QStringLiteral("发射机更新中...")}));
            QCOMPARE(driver.messages.last(), QStringLiteral("更新成功"));
            ModelFile file;
            QCOMPARE(ModelFile::readFile(QDir(backupDir).filePath(files.first()), &file), ModelFile::ReadResult::Ok);
            QCOMPARE(file.records.size(), 3);
            QCOMPARE(file.systemData, mem->systemData);
            // The backup came first.
            const QVector<VirtualCommand> log = link->vt.commandLog();
            // Finds the first 0x69 command and the first 0x6C command with arg2 2 in the log; -1
            // marks one not found. The update entry must come after the read.
            int firstRead = -1, firstUpdate = -1;
            for (int i = 0; i < log.size(); ++i) {
                if (firstRead < 0 && log[i].cmd == 0x69)
                    firstRead = i;
                if (firstUpdate < 0 && log[i].cmd == 0x6C && log[i].arg2 == 2)
                    firstUpdate = i;
            }
            QVERIFY(firstRead >= 0 && firstUpdate > firstRead);
        }
    }

    void receiverUpdate() {
        // With a receiver present the receiver button leads to the normal update.
        link->vt.identity()->receiverPresent = true;
        const QByteArray image = served(QStringLiteral("files/firmware/KR-6_V1.3.bin"));
        QVERIFY(!image.isEmpty());
        PageDriver driver;
        // choose checks the offered tree, then picks KR-6_V1.3 and confirms.
        driver.choose = [](SelectUpdateForm* form) {
            // Only the identified receiver's model is offered.
            QCOMPARE(form->tree()->topLevelItemCount(), 1);
            QCOMPARE(form->tree()->topLevelItem(0)->text(0), QStringLiteral("KR-6"));
            QVERIFY(PageDriver::pick(form, QStringLiteral("KR-6_V1.3")));
            UiHarness::clickButton(form, QStringLiteral("sureBtn"));
        };
        click(QStringLiteral("geterBtn"));
        QCOMPARE(driver.progressTitles, QStringList{QStringLiteral("接收机更新中...")});
        QCOMPARE(driver.messages, QStringList{QStringLiteral("更新成功")});
        // The page records the chosen receiver and version, and the virtual receiver holds exactly
        // the served image.
        QCOMPARE(dm->selectedReceiverName, QStringLiteral("KR-6"));
        QCOMPARE(dm->selectedReceiverVersion, QStringLiteral("1.3"));
        QCOMPARE(link->vt.module<VirtualReceiver>()->firmware, image);
        QVERIFY(!dm->receiverUpdateRunning);
    }

    void forcedReceiverUpdate_data() {
        QTest::addColumn<bool>("stall");
        QTest::newRow("succeeds") << false;
        QTest::newRow("stalled receiver") << true;
    }
    // No receiver answers: the forced-update question, then the forced
    // update against a receiver in its forced state.
    void forcedReceiverUpdate() {
        QFETCH(bool, stall);
        VirtualReceiver* rx = link->vt.module<VirtualReceiver>();
        // The receiver waits in its forced state, and the stall fault makes it stop answering
        // during the row's update.
        rx->forcedUpdateState = true;
        rx->faults.stall = stall;
        const QByteArray image = served(QStringLiteral("files/firmware/KR-8_V2.1.bin"));
        PageDriver driver;
        driver.release = QStringLiteral("KR-8_V2.1");
        click(QStringLiteral("geterBtn"));
        // The first tip is the forced-update question, answered by the default pushButton01; the
        // second is the result.
        QVERIFY2(!driver.messages.isEmpty(), "no question");
        QCOMPARE(driver.messages.first(),
                 QStringLiteral("未检测到桥接设备，可执行强制更新!   执行强制更新请确保预设接收机处于强制状态!"));
        QCOMPARE(driver.progressTitles, QStringList{QStringLiteral("接收机强制更新中...")});
        // Exactly two tips in both rows; a stalled run ends with a non-empty text other than
        // success.
        QCOMPARE(driver.messages.size(), 2);
        if (stall) {
            QVERIFY(driver.messages.last() != QStringLiteral("更新成功"));
            QVERIFY(!driver.messages.last().isEmpty());
        } else {
            QCOMPARE(driver.messages.last(), QStringLiteral("更新成功"));
            QCOMPARE(rx->firmware, image);
        }
    }

    void rfModuleOff() {
        VirtualIdentity* id = link->vt.identity();
        id->receiverPresent = true;
        // Sets every bit of the RF product ID and of the RF firmware and library bytes. The page
        // must refuse with one tip, open no window and keep its button enabled.
        id->rfProductId = 0xFFFFFFFF;
        id->rfFirmware = QByteArray(4, '\xFF');
        id->rfLibrary = QByteArray(4, '\xFF');
        PageDriver driver;
        click(QStringLiteral("geterBtn"));
        QCOMPARE(driver.messages, QStringList{QStringLiteral("未开启高频头/高频故障，请检查再试!")});
        QVERIFY(driver.windows.isEmpty());
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("geterBtn"))->isEnabled());
    }

    void refreshShowsNewValuesWithoutNotice() {
        // The identity values are changed before the refresh; the label still shows "---" until
        // then.
        link->vt.identity()->txFirmwareVersion = QStringLiteral("2.3.4");
        link->vt.identity()->txHardwareVersion = QStringLiteral("3.1");
        link->vt.identity()->receiverPresent = true;
        QCOMPARE(page->valueLabel(QStringLiteral("txFirmwareValue"))->text(), QStringLiteral("---"));
        PageDriver driver;
        click(QStringLiteral("refreshBtn"));
        // The refresh shows only its progress dialog and no tip, then fills the transmitter and
        // receiver labels.
        QCOMPARE(driver.progressTitles, QStringList{QStringLiteral("获取设备信息中...")});
        QVERIFY2(driver.messages.isEmpty(), qPrintable(driver.messages.join(QLatin1Char('|'))));
        QCOMPARE(page->valueLabel(QStringLiteral("txFirmwareValue"))->text(), QStringLiteral("2.3.4"));
        QCOMPARE(page->valueLabel(QStringLiteral("txHardwareValue"))->text(), QStringLiteral("3.1"));
        QCOMPARE(page->valueLabel(QStringLiteral("txUidValue"))->text(), QStringLiteral("KX8-0000-0001"));
        QCOMPARE(page->valueLabel(QStringLiteral("rxModelValue"))->text(), QStringLiteral("KR-6"));
        QCOMPARE(page->valueLabel(QStringLiteral("rxFirmwareValue"))->text(), QStringLiteral("1.0"));
        // The receiver's newest release is preselected as a whole.
        QCOMPARE(dm->receiverImageFiles.value(0).section(QLatin1Char('/'), -1), QStringLiteral("KR-6_V1.3.bin"));
        // The newest receiver release, KR-6_V1.3, is preselected whole: its image file, name and
        // version.
        QCOMPARE(dm->selectedReceiverName, QStringLiteral("KR-6"));
        QCOMPARE(dm->selectedReceiverVersion, QStringLiteral("1.3"));
    }

    void rfModulePanel() {
        // Device type "3" must hide the transmitter panel and show the other two.
        dm->currentDeviceType = QStringLiteral("3");
        page->refreshPanels();
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("widgetSendor"))->isVisible());
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("widgetOthers"))->isVisible());
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("widgetGeter"))->isVisible());
    }

    // An empty window means no help window may open. launched means the file must go to the
    // environment's launcher, and message is the tip expected after the backup question.
    void help_data() {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("help"); // empty: the catalogue's own
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<QString>("message");
        QTest::newRow("gif") << "KX-8_V1.0.3" << "" << "QGifWidgetForm" << false << "";
        QTest::newRow("pdf") << "KX-8_V1.1.0" << "" << "" << true << "";
        QTest::newRow("mp4") << "KX-8_V1.1.0" << "files/docs/Update_Video.mp4" << "QVideoWidgetForm" << false << "";
        QTest::newRow("sample animation") << "KX-8_V1.1.0" << "files/docs/Update_Steps.gif" << "QGifWidgetForm" << false << "";
        QTest::newRow("pdf.exe") << "KX-8_V1.1.0" << "files/docs/x.pdf.exe" << "" << false
                                 << "不支持的帮助文件：x.pdf.exe";
    }
    void help() {
        QFETCH(QString, release);
        QFETCH(QString, help);
        QFETCH(QString, window);
        QFETCH(bool, launched);
        QFETCH(QString, message);
        // Points KX-8's first help entry at a server file; otherwise the catalogue's own help is
        // used.
        if (!help.isEmpty())
            for (DirectDeviceEntry& e : dm->directDevices)
                if (e.name == QLatin1String("KX-8"))
                    e.help[0] = server.baseUrl() + help;
        PageDriver driver;
        driver.answer = goUpdate;
        // Picks the row's release, asks for help, then leaves the dialog without updating.
        driver.choose = [release](SelectUpdateForm* form) {
            QVERIFY(PageDriver::pick(form, release));
            UiHarness::clickButton(form, QStringLiteral("helpBtn"));
            UiHarness::clickButton(form, QStringLiteral("exitBtn"));
        };
        click(QStringLiteral("sendorBtn"));
        // mid(1) drops the first entries, the release dialog in windows and the backup question in
        // messages.
        QCOMPARE(driver.windows.mid(1), window.isEmpty() ? QStringList() : QStringList{window});
        QCOMPARE(driver.messages.mid(1), message.isEmpty() ? QStringList() : QStringList{message});
        if (launched) {
            // The PDF is saved in the file folder under its own name, and only that local file is
            // handed to the launcher.
            const QString local = dm->fileDirectory + QStringLiteral("Update_Guide.pdf");
            QCOMPARE(env->launcher.urls, QList<QUrl>{QUrl::fromLocalFile(local)});
            QCOMPARE(TestSupport::readFile(local), served(QStringLiteral("files/docs/Update_Guide.pdf")));
        } else {
            QCOMPARE(env->launcher.urls, QList<QUrl>());
        }
        // Help never starts an update.
        QVERIFY(updateModeEntries(*link).isEmpty());
    }

    // The sample help video plays in the video window from its module; the
    // start button pauses and resumes it.
    void helpVideoPlays() {
        const QString local = catalogueDir.filePath(QStringLiteral("Update_Video.mp4"));
        QVERIFY(UiHarness::fetch(QUrl(server.baseUrl() + QStringLiteral("files/docs/Update_Video.mp4")), local));
        QString error;
        // create returns null and fills error when the window cannot be made.
        const std::unique_ptr<QDialog> window(HelpVideoWindow::create(local, page.get(), &error));
        QVERIFY2(window, qPrintable(error));
        QDialog& video = *window;
        // Must be QVideoWidgetForm, the same name PageDriver matches by string.
        QCOMPARE(video.metaObject()->className(), "QVideoWidgetForm");
        video.show();
        auto* player = video.findChild<QMediaPlayer*>();
        QVERIFY(player);
        // Waits up to 10 s for playback with the media loaded or buffered, and then for a known
        // duration.
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == QMediaPlayer::PlayingState &&
                                     (player->mediaStatus() == QMediaPlayer::BufferedMedia ||
                                      player->mediaStatus() == QMediaPlayer::LoadedMedia),
                                 10000);
        QCOMPARE(player->error(), QMediaPlayer::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, 10000);
        // The start button flips the playing property at once, while the player's state follows
        // and is waited for.
        QVERIFY(UiHarness::clickButton(&video, QStringLiteral("start")));
        QVERIFY(!video.property("playing").toBool());
        QTRY_COMPARE(player->state(), QMediaPlayer::PausedState);
        QVERIFY(UiHarness::clickButton(&video, QStringLiteral("start")));
        QVERIFY(video.property("playing").toBool());
        QTRY_COMPARE(player->state(), QMediaPlayer::PlayingState);
        // The sure button hides the window.
        QVERIFY(UiHarness::clickButton(&video, QStringLiteral("sureBtn")));
        QVERIFY(!video.isVisible());
    }

    // The manual goes into the chosen folder under its own name.
    void manualIntoChosenFolder() {
        QTemporaryDir target;
        // Returns the temporary folder only for the save-path title and an empty string for any
        // other question.
        SelectUpdateForm::setFolderAsker([&target](QWidget*, const QString& title) {
            return title == QStringLiteral("选择保存路径") ? target.path() : QString();
        });
        PageDriver driver;
        driver.answer = goUpdate;
        driver.choose = [](SelectUpdateForm* form) {
            QVERIFY(PageDriver::pick(form, QStringLiteral("KX-8_V1.1.0")));
            UiHarness::clickButton(form, QStringLiteral("downBtn"));
            UiHarness::clickButton(form, QStringLiteral("exitBtn"));
        };
        click(QStringLiteral("sendorBtn"));
        // Exactly one file, the manual with its own name and the served bytes, must be in the
        // folder, and the last tip names it.
        const QString saved = QDir(target.path()).filePath(QStringLiteral("KX-8_Manual.pdf"));
        QCOMPARE(TestSupport::readFile(saved), served(QStringLiteral("files/docs/KX-8_Manual.pdf")));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("KX-8_Manual.pdf")});
        QVERIFY(driver.messages.last().contains(QStringLiteral("KX-8_Manual.pdf")));
    }

    void confirmWithoutSelection() {
        // With no images selected, confirming only shows the please-select tip. The dialog is left
        // 50 ms later, so there are exactly two tips.
        dm->currentTransmitterImages.clear();
        PageDriver driver;
        driver.answer = goUpdate;
        driver.choose = [](SelectUpdateForm* form) {
            UiHarness::clickButton(form, QStringLiteral("sureBtn"));
            QTimer::singleShot(50, form, [form] { UiHarness::clickButton(form, QStringLiteral("exitBtn")); });
        };
        click(QStringLiteral("sendorBtn"));
        QCOMPARE(driver.messages, (QStringList{BackupQuestion, QStringLiteral("请先选择固件...")}));
    }
};

// Supplies main: it creates the QApplication and runs each private slot between init and cleanup.
QTEST_MAIN(TestUpdatePage)
#include "tst_updatepage.moc"
