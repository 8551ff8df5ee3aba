/*
 * Tests the progress dialog, which runs a worker thread and turns that worker's signals into a
 * dialog result, user notices and end commands to the device. ScriptedWorker replays a list of
 * steps as its four signals from run(). When gated, it then blocks on a semaphore until the test
 * releases it, so a test can probe the dialog after the last signal but before run() returns. Each
 * test combines GuiTestEnvironment, a VirtualLinkFixture whose virtual transmitter logs every
 * command, and a ModalWatcher that records prompts. It then builds a ProgressForm, runs exec(),
 * and checks the result, the recorded messages and which 0x72 and 0x6C commands were sent. The
 * static destroyed counter lets a test check that each worker is deleted exactly once.
 */
#include "data/DataManager.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "update/ProgressForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

// A worker that plays a script of signals; with `gated` it waits for the
// test's go before it returns from run(), so the test sees the dialog
// between the final signal and the worker's end.
class ScriptedWorker : public QThread {
    Q_OBJECT
public:
    // One scripted event: kind picks the signal run() emits, text feeds the error, success and
    // question signals, and percent is read only for "progress".
    struct Step {
        QString kind; // "progress", "error", "success", "question"
        QString text;
        int percent = 0;
    };
    // Without gated, run() returns as soon as the last step is emitted.
    explicit ScriptedWorker(QList<Step> steps, bool gated = false) : m_steps(std::move(steps)), m_gated(gated) {}
    // Counts destructions of every instance. Tests compare before and after values because the
    // static total carries over between test functions.
    ~ScriptedWorker() override { ++destroyed; }

    // Adds one permit. Because QSemaphore keeps permits, a release that comes before run() reaches
    // acquire() still lets it pass.
    void release() { m_gate.release(); }
    // Written on the worker thread after the last step and polled from the GUI thread, hence
    // atomic.
    std::atomic<bool> signalled{false};
    static inline std::atomic<int> destroyed{0};

signals:
    // Emitted from run() on the worker thread, so receivers living in the GUI thread get them as
    // queued events.
    void sendProgress(int percent);
    void sendError(QString message);
    void sendCusse(QString message);
    void differentType(QString question);

protected:
    void run() override {
        for (const Step& s : m_steps) {
            // Kinds are matched case-sensitively, and a step with any other kind emits nothing.
            if (s.kind == QLatin1String("progress"))
                emit sendProgress(s.percent);
            else if (s.kind == QLatin1String("error"))
                emit sendError(s.text);
            else if (s.kind == QLatin1String("success"))
                emit sendCusse(s.text);
            else if (s.kind == QLatin1String("question"))
                emit differentType(s.text);
        }
        // Set before the gate wait, so a test can tell that every signal is out while run() is
        // still blocked.
        signalled = true;
        if (m_gated)
            m_gate.acquire();
    }

private:
    QList<Step> m_steps;
    bool m_gated;
    // Starts with zero permits, so a gated run() blocks until release().
    QSemaphore m_gate;
};

using Steps = QList<ScriptedWorker::Step>;
// Lets the QList<Step> type be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Steps)

class TestProgressForm : public QObject {
    Q_OBJECT

    static bool isEnd(const VirtualCommand& c, quint32 cmd, quint32 a1, quint32 a2) {
        // Matches a command exactly, including zero third and fourth arguments. For example,
        // 0x72(1,2) is cmd 0x72, arg1 1, arg2 2, arg3 0, arg4 0.
        return c.cmd == cmd && c.arg1 == a1 && c.arg2 == a2 && c.arg3 == 0 && c.arg4 == 0;
    }

private slots:
    void initTestCase() { GuiLook::initResources(); }

    // The real device-information worker on the virtual transmitter: accepted,
    // no notice, and the exchange closed with 0x72(1,2) then 0x6C(0,1,0,0).
    void deviceInformationSucceeds() {
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        ModalWatcher watcher;
        // The fourth argument is a QString rather than a worker pointer, unlike the scripted tests
        // below.
        ProgressForm form(nullptr, QStringLiteral("获取设备信息中..."), ProgressForm::DeviceInformation, QString());
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QVERIFY2(watcher.prompts.isEmpty(), qPrintable(watcher.messages().join(QLatin1Char('|'))));
        const QVector<VirtualCommand> log = f.vt.commandLog();
        // Needed before indexing the last two entries.
        QVERIFY(log.size() >= 2);
        // The two end commands must be the final two entries of the log, in this order.
        QVERIFY(isEnd(log.at(log.size() - 2), 0x72, 1, 2));
        QVERIFY(isEnd(log.at(log.size() - 1), 0x6C, 0, 1));
        // Passes only if the transmitter firmware version no longer equals the string "---".
        QVERIFY(DataManager::instance()->txFirmwareVersion != QLatin1String("---"));
    }

    // A transmitter that never answers: rejected, and the user is told so even
    // though the worker's own text is empty.
    void silentTransmitterFailsVisibly() {
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        // The link stays open, but the transmitter gives no replies.
        f.silence();
        ModalWatcher watcher;
        ProgressForm form(nullptr, QStringLiteral("获取设备信息中..."), ProgressForm::DeviceInformation, QString());
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        // Exactly one message is shown, and it is the operation's default error text.
        QCOMPARE(watcher.messages(), QStringList{ProgressForm::defaultErrorText(ProgressForm::DeviceInformation)});
        // Without this check, an empty default text would let the user see a blank notice and the
        // comparison above would still pass.
        QVERIFY(!ProgressForm::defaultErrorText(ProgressForm::DeviceInformation).isEmpty());
    }

    // Outcomes of scripted runs: only the first final signal counts, a run
    // without one fails with the operation's own text, a success text is a
    // notice except for the device information.
    void outcomes_data() {
        // Enums and dialog codes are stored as int so the rows can be compared directly with
        // exec()'s return value.
        QTest::addColumn<int>("type");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("notices");
        using S = ScriptedWorker::Step;
        // A progress step does not end the run, so the later success step decides the result and
        // its text becomes the notice.
        QTest::newRow("update success") << int(ProgressForm::TransmitterUpdate)
                                        << Steps{S{"progress", {}, 50}, S{"success", "更新成功"}}
                                        << int(QDialog::Accepted) << QStringList{"更新成功"};
        QTest::newRow("information success is quiet") << int(ProgressForm::DeviceInformation)
                                                      << Steps{S{"success", "更新成功"}} << int(QDialog::Accepted)
                                                      << QStringList{};
        QTest::newRow("empty success text") << int(ProgressForm::ModelExport) << Steps{S{"success", ""}}
                                            << int(QDialog::Accepted) << QStringList{};
        QTest::newRow("error text") << int(ProgressForm::ReceiverUpdate) << Steps{S{"error", "请关闭接收机再操作"}}
                                    << int(QDialog::Rejected) << QStringList{"请关闭接收机再操作"};
        // The error arrives first, so the later success is ignored and its text is never shown.
        QTest::newRow("first final signal wins") << int(ProgressForm::ModelList)
                                                 << Steps{S{"error", "第一"}, S{"success", "第二"}}
                                                 << int(QDialog::Rejected) << QStringList{"第一"};
        QTest::newRow("success then error") << int(ProgressForm::ModelImport)
                                            << Steps{S{"success", "导入成功"}, S{"error", "迟到"}}
                                            << int(QDialog::Accepted) << QStringList{"导入成功"};
        QTest::newRow("empty error text") << int(ProgressForm::ModelExport) << Steps{S{"error", ""}}
                                          << int(QDialog::Rejected)
                                          << QStringList{ProgressForm::defaultErrorText(ProgressForm::ModelExport)};
        // The worker ends after a progress step alone, so the form has to decide by itself to
        // reject with the default text.
        QTest::newRow("no final signal") << int(ProgressForm::ReceiverForcedUpdate) << Steps{S{"progress", {}, 10}}
                                         << int(QDialog::Rejected)
                                         << QStringList{ProgressForm::defaultErrorText(ProgressForm::ReceiverForcedUpdate)};
    }
    void outcomes() {
        QFETCH(int, type);
        QFETCH(Steps, steps);
        QFETCH(int, result);
        QFETCH(QStringList, notices);
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        ModalWatcher watcher;
        // Baseline for the static counter, which keeps growing across data rows.
        const int destroyedBefore = ScriptedWorker::destroyed;
        {
            ProgressForm form(nullptr, QStringLiteral("标题"), type, new ScriptedWorker(steps));
            QCOMPARE(form.exec(), result);
        }
        QCOMPARE(watcher.messages(), notices);
        // Runs the pending deleteLater deletions now. Otherwise the worker would still exist and
        // the count below would read 0.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ScriptedWorker::destroyed - destroyedBefore, 1);
        // End commands only for the update and information types.
        const bool ends = type == ProgressForm::TransmitterUpdate || type == ProgressForm::ReceiverUpdate ||
                          type == ProgressForm::ReceiverForcedUpdate || type == ProgressForm::DeviceInformation;
        // f.sent filters by command and first argument. The update and information types must send
        // exactly one 0x72 with arg1 1, and the others none.
        QCOMPARE(f.sent(0x72, 1).size(), ends ? 1 : 0);
        const bool leaves = type == ProgressForm::TransmitterUpdate || type == ProgressForm::DeviceInformation;
        // Only the transmitter update and device information types also send 0x6C.
        QCOMPARE(f.sent(0x6C).size(), leaves ? 1 : 0);
    }

    // While the worker runs (final signal already sent, run() not yet back)
    // nothing ends the dialog: not Escape, not closing, not the signal itself;
    // and no end command meets the running worker.
    void waitsForTheWorker() {
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        ModalWatcher watcher;
        // Gated with a single success step, so run() blocks right after emitting it.
        auto* worker = new ScriptedWorker({ScriptedWorker::Step{"success", "更新成功"}}, true);
        ProgressForm form(nullptr, QStringLiteral("发射机更新中..."), ProgressForm::TransmitterUpdate, worker);
        bool signalled = false, visible = false, running = false, quiet = false;
        // exec() blocks the test, so the probing runs from a zero-delay timer inside exec()'s own
        // event loop.
        QTimer::singleShot(0, this, [&] {
            signalled = UiHarness::waitFor([&] { return worker->signalled.load(); });
            // Lets the queued success signal reach the form before the ending attempts are made.
            QTest::qWait(50); // the queued final signal is delivered
            QTest::keyClick(&form, Qt::Key_Escape);
            QCloseEvent close;
            QCoreApplication::sendEvent(&form, &close);
            // The results are only recorded here, because a QVERIFY inside the lambda would return
            // from the lambda rather than fail the test.
            visible = form.isVisible();
            running = form.isWorkerRunning();
            quiet = f.sent(0x72).isEmpty() && watcher.prompts.isEmpty();
            // Must come last. Once released, run() returns and the form may end, which lets exec()
            // return Accepted.
            worker->release();
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QVERIFY(signalled);
        QVERIFY(visible);
        QVERIFY(running);
        QVERIFY(quiet);
        // The success notice still appears, but only after the worker has ended.
        QCOMPARE(watcher.messages(), QStringList{"更新成功"});
        QCOMPARE(f.sent(0x72, 1).size(), 1);
    }

    // Destroying the dialog while its worker still runs waits for run() to
    // return instead of deleting a running thread.
    void destroyedWhileRunning() {
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        const int destroyedBefore = ScriptedWorker::destroyed;
        // With no steps, run() sets signalled at once and then blocks on the gate.
        auto* worker = new ScriptedWorker({}, true);
        // Created on the heap so the test decides when the destructor runs.
        auto* form = new ProgressForm(nullptr, QStringLiteral("标题"), ProgressForm::ModelList, worker);
        QVERIFY(UiHarness::waitFor([&] { return worker->signalled.load(); }));
        // Released from another thread: the GUI thread is blocked in the destructor.
        std::thread releaser([worker] {
            // The delay makes delete start first, so the destructor really meets a running thread.
            QThread::msleep(100);
            worker->release();
        });
        // Blocks until the releaser frees the worker and run() returns.
        delete form;
        // Joining is required, because destroying a joinable std::thread calls std::terminate.
        releaser.join();
        QCOMPARE(ScriptedWorker::destroyed - destroyedBefore, 1);
    }

    // The import check's question: yes/no only for a file of another kind the
    // transmitter supports; otherwise a plain notice and no import.
    void importQuestion_data() {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        // The expected text of the prompt's second button. It is empty when the prompt offers no
        // second button.
        QTest::addColumn<QString>("button02");
        QTest::newRow("supported, yes") << true << QStringLiteral("pushButton01") << int(QDialog::Accepted)
                                        << QStringLiteral("否");
        QTest::newRow("supported, no") << true << QStringLiteral("pushButton02") << int(QDialog::Rejected)
                                       << QStringLiteral("否");
        QTest::newRow("supported, closed") << true << QStringLiteral("closeBtn") << int(QDialog::Rejected)
                                           << QStringLiteral("否");
        // In the unsupported row, pushButton01 still gives Rejected, because the notice is not a
        // yes/no question.
        QTest::newRow("unsupported") << false << QStringLiteral("pushButton01") << int(QDialog::Rejected)
                                     << QString();
    }
    void importQuestion() {
        QFETCH(bool, supported);
        QFETCH(QString, answer);
        QFETCH(int, result);
        QFETCH(QString, button02);
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        // Set before the form starts its worker.
        DataManager::instance()->importOtherKindSupported = supported;
        // Constructed with the object name of the answer button for this row.
        ModalWatcher watcher(answer);
        ProgressForm form(nullptr, QStringLiteral("打开模型文件..."), ProgressForm::ImportCheck,
                          new ScriptedWorker({ScriptedWorker::Step{"question", "另一型号"}}));
        QCOMPARE(form.exec(), result);
        QCOMPARE(watcher.prompts.size(), 1);
        QCOMPARE(watcher.prompts.at(0).message, QStringLiteral("另一型号"));
        QCOMPARE(watcher.prompts.at(0).button02, button02);
        // No row sends any command to the virtual transmitter.
        QVERIFY(f.vt.commandLog().isEmpty());
    }

    void progressShown() {
        GuiTestEnvironment env;
        // The cast selects the worker-pointer constructor. A bare nullptr could also match the
        // QString parameter through QString's const char* constructor.
        ProgressForm form(nullptr, QStringLiteral("标题"), ProgressForm::ModelList, static_cast<QThread*>(nullptr));
        QCOMPARE(UiHarness::labelText(&form, QStringLiteral("progressLabel")), QStringLiteral("0%"));
        QCOMPARE(UiHarness::labelText(&form, QStringLiteral("nameLabel")), QStringLiteral("标题"));
        // 37 must show as "37%", replacing the initial "0%".
        form.progressValue(37);
        QCOMPARE(UiHarness::labelText(&form, QStringLiteral("progressLabel")), QStringLiteral("37%"));
        QVERIFY(!UiHarness::labelText(&form, QStringLiteral("showInfoLabel")).isEmpty());
    }
};

// Creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TestProgressForm)
#include "tst_progressform.moc"
