/*
 * Exercises the device page QDevicesWidgetForm against a virtual transmitter link and a reference
 * web server started once for the whole run. Each case declares a fresh GuiTestEnvironment,
 * usually a freshly opened VirtualLinkFixture, and then the page, so the page is destroyed before
 * the link and data root it used. The page is driven through UiHarness clicks while a
 * ModalWatcher, when one exists, answers any prompt. Results are read back from the inner stacked
 * widget's index, the buttons' "selected" property, the commands the fixture recorded and whether
 * the transfer buttons are hidden.
 */
#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "device/LinkBusyState.h"
#include "model/InputShowListForm.h"
#include "model/InputStartWidget.h"
#include "model/OutPutWidgetForm.h"
#include "model/OutputStartForm.h"
#include "refserver/RefServerProcess.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/QDevicesWidgetForm.h"
#include "update/UpdateWidgetForm.h"
#include "virtualtx/VirtualIdentity.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QThread>
#include <QtTest>

namespace {
// A worker that holds the link until the test lets it go.
class HoldingWorker : public QThread {
public:
    // Released by the test's timer; run() blocks on it, so the worker keeps the link held for as
    // long as the test wants.
    QSemaphore go;
    // Milliseconds on clock when run() got past the semaphore; it stays -1 until then, so a value
    // of 0 or more shows the worker was released.
    std::atomic<qint64> endedAtMs{-1};
    // Must be set before start(), because run() reads it once the semaphore is released.
    QElapsedTimer* clock = nullptr;

protected:
    void run() override {
        go.acquire();
        endedAtMs = clock->elapsed();
    }
};
} // namespace

// The device page: its inner pages, the function buttons' link command, the
// receiver check and the web service's transfer permissions.
class TestDevicesPage : public QObject {
    Q_OBJECT
    RefServerProcess server;

    // Looks a button up by object name; the tests use the result directly, so every name passed
    // here has to exist under root.
    static QPushButton* button(QWidget* root, const char* name) { return root->findChild<QPushButton*>(name); }
    static QStackedWidget* stack(QWidget* root) { return root->findChild<QStackedWidget*>("stackedWidget"); }
    // Lists, in button order, the function buttons whose "selected" property is true; after
    // clicking the second button it gives {"pushButton02"}.
    static QStringList selected(QWidget* page) {
        QStringList out;
        for (const char* name : {"pushButton01", "pushButton02", "pushButton03"})
            if (button(page, name)->property("selected").toBool())
                out << QLatin1String(name);
        return out;
    }

private slots:
    // Started once for all cases; permissionsFromTheWebService points the page at its baseUrl, and
    // a failed start aborts with the server's own error text.
    void initTestCase() {
        GuiLook::initResources();
        QVERIFY2(server.start(), qPrintable(server.errorText()));
    }

    // The stack holds five pages in a fixed order, and the first function button starts out
    // selected.
    void innerPagesInOrder() {
        GuiTestEnvironment env;
        QDevicesWidgetForm page;
        QStackedWidget* s = stack(&page);
        QCOMPARE(s->count(), 5);
        QVERIFY(qobject_cast<UpdateWidgetForm*>(s->widget(0)));
        QVERIFY(qobject_cast<OutputStartForm*>(s->widget(1)));
        QVERIFY(qobject_cast<InputStartWidget*>(s->widget(2)));
        QVERIFY(qobject_cast<OutPutWidgetForm*>(s->widget(3)));
        QVERIFY(qobject_cast<InputShowListForm*>(s->widget(4)));
        QCOMPARE(selected(&page), QStringList{"pushButton01"});

        // The inner pages ask for each other through the page.
        emit page.outputStartPage()->nextWidget(3);
        QCOMPARE(page.currentInnerPage(), 3);
        // stepBack goes from 3 to 1 and from 4 to 2, back to the start page that asked for the
        // follow-on page.
        page.stepBack();
        QCOMPARE(page.currentInnerPage(), 1);
        emit page.inputStartPage()->nextWidget(4);
        QCOMPARE(page.currentInnerPage(), 4);
        page.stepBack();
        QCOMPARE(page.currentInnerPage(), 2);
        emit page.updatePage()->onSetCurrentIndex01(0);
        QCOMPARE(page.currentInnerPage(), 0);
        // resetButtons clears the selection of all three buttons but leaves the shown inner page
        // at 0.
        page.resetButtons(100);
        QVERIFY(selected(&page).isEmpty());
        QCOMPARE(page.currentInnerPage(), 0);
    }

    void functionButtonsLeaveLinkModeFirst_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("inner");
        QTest::newRow("firmware update") << "pushButton01" << 0;
        QTest::newRow("model export") << "pushButton02" << 1;
        QTest::newRow("model import") << "pushButton03" << 2;
    }
    // Each function button must switch to its own inner page, be the only one selected and send
    // command 0x6C exactly once with arg1 0 and arg2 1.
    void functionButtonsLeaveLinkModeFirst() {
        QFETCH(QString, buttonName);
        QFETCH(int, inner);
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        // With no receiver reported, the receiver check on the transfer pages raises no prompt,
        // and no watcher is there to answer one.
        f.vt.identity()->receiverPresent = false;
        QDevicesWidgetForm page;
        QVERIFY(UiHarness::clickButton(&page, buttonName));
        QCOMPARE(page.currentInnerPage(), inner);
        QCOMPARE(selected(&page), QStringList{buttonName});
        // Only the commands with code 0x6C are counted here.
        const QVector<VirtualCommand> modes = f.sent(0x6C);
        QCOMPARE(modes.size(), 1);
        QCOMPARE(modes.at(0).arg1, 0u);
        QCOMPARE(modes.at(0).arg2, 1u);
        // The transfer pages also ask whether a receiver is on.
        QCOMPARE(f.sent(0x6D).isEmpty(), inner == 0);
    }

    // Only the export and import buttons warn about a running receiver; the update button gives no
    // prompt even with the receiver on, and with the receiver off there is no prompt at all.
    void receiverMustBeOff_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<bool>("receiverOn");
        QTest::addColumn<QStringList>("messages");
        const QStringList warn{"请关闭接收机再操作"};
        QTest::newRow("export, receiver on") << "pushButton02" << true << warn;
        QTest::newRow("import, receiver on") << "pushButton03" << true << warn;
        QTest::newRow("export, receiver off") << "pushButton02" << false << QStringList();
        QTest::newRow("import, receiver off") << "pushButton03" << false << QStringList();
        QTest::newRow("update, receiver on") << "pushButton01" << true << QStringList();
    }
    void receiverMustBeOff() {
        QFETCH(QString, buttonName);
        QFETCH(bool, receiverOn);
        QFETCH(QStringList, messages);
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        f.vt.identity()->receiverPresent = receiverOn;
        QDevicesWidgetForm page;
        // Created before the click so that a prompt raised during the click is recorded and
        // answered with its default button pushButton01.
        ModalWatcher watcher;
        QVERIFY(UiHarness::clickButton(&page, buttonName));
        QCOMPARE(watcher.messages(), messages);
        // Every recorded prompt must have the same title and the same text on its first button;
        // when no prompt came the loop checks nothing.
        for (const ModalWatcher::Prompt& p : watcher.prompts) {
            QCOMPARE(p.title, QStringLiteral("提示"));
            QCOMPARE(p.button01, QStringLiteral("确定"));
        }
    }

    // With the transmitter silenced, the receiver check gets no answer: the page still reaches
    // inner page 1 with no prompt, and the fixture's clock staying under 2000 ms bounds how long
    // the check waited.
    void silentTransmitterOnlyLogs() {
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        f.silence();
        QDevicesWidgetForm page;
        ModalWatcher watcher;
        QVERIFY(UiHarness::clickButton(&page, "pushButton02"));
        QCOMPARE(page.currentInnerPage(), 1);
        QVERIFY(watcher.prompts.isEmpty());
        // Bounded: within the 500 ms window the check gave up.
        QVERIFY(f.clock.nowMs() < 2000);
    }

    // The worker holds LinkBusyState before the click and is released 200 ms later, so the click
    // must not return before the worker ended. That is shown by endedAtMs lying between 0 and the
    // click's end, by a free link afterwards and by a single 0x6C command.
    void pageWaitsForTheWorkerOnTheLink() {
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        f.vt.identity()->receiverPresent = false;
        QDevicesWidgetForm page;
        QElapsedTimer clock;
        clock.start();
        HoldingWorker worker;
        worker.clock = &clock;
        QVERIFY(LinkBusyState::instance()->hold(&worker));
        worker.start();
        // The release fires from the event loop, so the click's wait for the link has to keep
        // processing events for the worker to be let go.
        QTimer::singleShot(200, [&] { worker.go.release(); });
        QVERIFY(UiHarness::clickButton(&page, "pushButton02"));
        const qint64 clickEnded = clock.elapsed();
        QVERIFY(worker.isFinished());
        QVERIFY(worker.endedAtMs >= 0 && worker.endedAtMs <= clickEnded);
        QVERIFY(!LinkBusyState::instance()->isBusy());
        QCOMPARE(f.sent(0x6C).size(), 1); // sent once the link was free
        QCOMPARE(page.currentInnerPage(), 1);
    }

    // The last row has no model: the page is sent to an address where nothing answers, after both
    // permissions were set to true, and both buttons must end up hidden.
    void permissionsFromTheWebService_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("exportShown");
        QTest::addColumn<bool>("importShown");
        // The reference server's data set: KX-8 both, KX-12 export, KX-16 import.
        QTest::newRow("both") << "KX-8" << true << true;
        QTest::newRow("export only") << "KX-12" << true << false;
        QTest::newRow("import only") << "KX-16" << false << true;
        QTest::newRow("unknown model") << "KX-99" << false << false;
        QTest::newRow("no answer, after a model that had both") << "" << false << false;
    }
    void permissionsFromTheWebService() {
        QFETCH(QString, model);
        QFETCH(bool, exportShown);
        QFETCH(bool, importShown);
        GuiTestEnvironment env;
        DataManager* dm = DataManager::instance();
        if (model.isEmpty()) {
            // Stale permissions from a model that allowed both transfers; the hidden result shows
            // that a failed query does not keep them.
            dm->exportAllowed = dm->importAllowed = true;
            model = QStringLiteral("KX-8");
            DeployConfig::instance().set(QStringLiteral("web/primary"), QStringLiteral("http://127.0.0.1:1/"));
        } else {
            DeployConfig::instance().set(QStringLiteral("web/primary"), server.baseUrl());
        }
        dm->currentDeviceName = model;
        QDevicesWidgetForm page;
        // The catalogue row says the opposite first.
        page.onInitBtn(QString(), exportShown ? "0" : "1", importShown ? "0" : "1");
        emit page.updatePage()->switchUI();
        QCOMPARE(!button(&page, "pushButton02")->isHidden(), exportShown);
        QCOMPARE(!button(&page, "pushButton03")->isHidden(), importShown);
    }
};

QTEST_MAIN(TestDevicesPage)
#include "tst_devicespage.moc"
