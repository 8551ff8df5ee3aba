#include "data/DataManager.h"
#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "model/ModelFile.h"
#include "model/OutPutWidgetForm.h"
#include "model/OutputStartForm.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ModelPagesRig.h"
#include "ui/GuiLook.h"
#include "ui/OffineForm.h"
#include "ui/OnLineForm.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>

#include <atomic>

namespace {
// Stands where hidapi stands in front of the virtual transmitter and pulls
// the cable after a number of data requests.
class CableCutter : public HidTransport {
public:
    VirtualTransmitter* target = nullptr;
    std::atomic<int> cutAfterDataRequests{-1};
    std::atomic<int> dataRequests{0};
    std::atomic<bool> refuseOpen{false}; // a node the user may not open

    int init() override { return 0; }
    void exit() override {}
    QList<HidDeviceInfo> enumerate(unsigned short v, unsigned short p) override {
        return target ? target->enumerate(v, p) : QList<HidDeviceInfo>();
    }
    HidHandle openPath(const QString& path) override {
        return target && !refuseOpen ? target->openPath(path) : nullptr;
    }
    int write(HidHandle h, const unsigned char* data, size_t length) override {
        const int n = target->write(h, data, length);
        if (length >= 9 && qFromLittleEndian<quint32>(data + 5) == 0x69) {
            const int count = ++dataRequests;
            if (count == cutAfterDataRequests)
                target->unplug();
        }
        return n;
    }
    int read(HidHandle h, unsigned char* data, size_t length, int timeoutMs) override {
        return target->read(h, data, length, timeoutMs);
    }
    void close(HidHandle h) override { target->close(h); }
};

QPushButton* button(QWidget& w, const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }
QString status(OnLineForm& form) { return form.findChild<QLabel*>(QStringLiteral("statusLabel"))->text(); }

// Runs `drive` on the offline window once it is up (the management button
// shows it modally).
void withOfflineWindow(OnLineForm& form, const std::function<void(OffineForm*)>& drive) {
    ModalDriver<OffineForm> driver(drive);
    QVERIFY(button(form, "mangeBtn")->isEnabled());
    button(form, "mangeBtn")->click();
    QVERIFY(driver.done);
}

// Offline export of the first model into `path`; the list page is left open.
void exportFirstModel(OffineForm* offline, const QString& path, ScriptedChooser& chooser) {
    button(*offline, "pushButton02")->click();
    QCOMPARE(offline->currentPage(), 1);
    offline->outputStartPage()->on_pushButton_clicked();
    QCOMPARE(offline->currentPage(), 3);
    OutPutWidgetForm* list = offline->outputListPage();
    list->findChild<QCheckBox*>(QStringLiteral("checkBox01"))->click();
    chooser.savePath = path;
    button(*list, "pushButton")->click();
}
} // namespace

class TestOfflineWindow : public QObject {
    Q_OBJECT

    QString writeList(const QString& dir) {
        const QString path = dir + QStringLiteral("/ids.csv");
        TestSupport::writeFile(path, QByteArray("型号,产品ID,固件版本,模型导出,模型导入,hollcat,类型\n"
                                                "KX-8,8E00,V1.1.0,1,1,1,1\n"
                                                "KX-12,`8E01,V2.0.1,1,0,1,1\n"
                                                "END,END,,,,,\n"));
        return path;
    }

private slots:
    void initTestCase() { GuiLook::initResources(); }

    // Searching, the transmitter plugged in (its picture, the management
    // button), an export in the offline window, and back to searching
    // within about half a second of the cable being pulled.
    void findExportAndLose() {
        GuiTestEnvironment env;
        CableCutter cutter;
        VirtualLinkFixture link(&cutter);
        cutter.target = &link.vt;
        ScriptedChooser chooser;
        ModalWatcher watcher;
        link.vt.setUsbIds(0x284E, 0x8E01);
        link.vt.identity()->receiverPresent = false;
        link.vt.unplug();
        DataManager* dm = DataManager::instance();
        QPixmap picture(60, 30);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(dm->systemDirectory + QStringLiteral("/KX-12.png")));

        OnLineForm form(nullptr, writeList(env.root()));
        QCOMPARE(form.rows().size(), 2);
        form.show();
        QCOMPARE(status(form), QStringLiteral("未检测到联机设备"));
        QVERIFY(!button(form, "mangeBtn")->isEnabled());
        QVERIFY(form.isSearching());
        QVERIFY(!UiHarness::waitFor([&] { return form.isHoldingDevice(); }, 1200));

        link.vt.plugIn();
        QVERIFY(UiHarness::waitFor([&] { return form.isHoldingDevice(); }, 3000));
        QVERIFY(!form.isSearching());
        QVERIFY(button(form, "mangeBtn")->isEnabled());
        QVERIFY(status(form).isEmpty());
        QVERIFY(!form.findChild<QLabel*>(QStringLiteral("picture"))->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(dm->currentDeviceName, QStringLiteral("KX-12"));
        QCOMPARE(dm->currentDeviceProductId, quint16(0x8E01));
        QVERIFY(USBManager::getInstance()->isOpen);

        const QString target = env.root() + QStringLiteral("/offline.kvdll");
        withOfflineWindow(form, [&](OffineForm* offline) {
            exportFirstModel(offline, target, chooser);
            offline->ReturnBtnFun();
        });
        QVERIFY(dm->offlineMode);
        QCOMPARE(watcher.messages(), QStringList{QStringLiteral("导出模型文件成功")});
        ModelFile file;
        QVERIFY(ModelFile::parse(TestSupport::readFile(target), &file));
        QCOMPARE(file.productId, quint32(0x8E01));
        QCOMPARE(file.records.size(), 1);
        // Leaving the window ends the PC link mode.
        QCOMPARE(link.vt.commandLog().last().cmd, quint32(0x6C));
        QCOMPARE(link.vt.commandLog().last().arg2, quint32(1));

        QElapsedTimer lost;
        link.vt.unplug();
        lost.start();
        QVERIFY(UiHarness::waitFor([&] { return form.isSearching(); }, 3000));
        QVERIFY2(lost.elapsed() < 900, qPrintable(QString::number(lost.elapsed())));
        QVERIFY(!form.isHoldingDevice());
        QCOMPARE(status(form), QStringLiteral("未检测到联机设备"));
        QVERIFY(!button(form, "mangeBtn")->isEnabled());
        QVERIFY(!USBManager::getInstance()->isOpen);
        // The presence check enumerates: the held transmitter was never opened again.
    }

    // The cable pulled in the middle of an export: the worker reports it,
    // the link is closed only after the worker has ended, no file is left
    // and the window searches again.
    void cablePulledDuringExport() {
        GuiTestEnvironment env;
        CableCutter cutter;
        VirtualLinkFixture link(&cutter);
        cutter.target = &link.vt;
        ScriptedChooser chooser;
        ModalWatcher watcher;
        link.vt.identity()->receiverPresent = false;

        OnLineForm form(nullptr, writeList(env.root()));
        form.show();
        QVERIFY(UiHarness::waitFor([&] { return form.isHoldingDevice(); }, 3000));
        const QString target = env.root() + QStringLiteral("/cut.kvdll");
        bool linkOpenWhileBusy = true;
        QMetaObject::Connection watch =
            connect(LinkBusyState::instance(), &LinkBusyState::busyChanged, this, [&](bool busy) {
                if (!busy && cutter.dataRequests > 0)
                    linkOpenWhileBusy = linkOpenWhileBusy && USBManager::getInstance()->hasHandle();
            });
        withOfflineWindow(form, [&](OffineForm* offline) {
            cutter.cutAfterDataRequests = cutter.dataRequests + 2;
            exportFirstModel(offline, target, chooser);
            // The window is closed by the removal; nothing else to do here.
            UiHarness::waitFor([&] { return !offline->isVisible(); }, 3000);
        });
        disconnect(watch);
        QVERIFY(linkOpenWhileBusy);
        QVERIFY(!watcher.messages().isEmpty());
        const QString message = watcher.messages().first();
        QVERIFY2(message == QStringLiteral("USB线已断开，请检查连接") ||
                     message == QStringLiteral("通信超时，请重启遥控器再试！超时后USB通信数据会出错，重启才可修复此错误！") ||
                     message == QStringLiteral("模型导出失败！原因：导出数据不完整!"),
                 qPrintable(message));
        QVERIFY(!QFile::exists(target));
        QVERIFY(QDir(env.root()).entryList({QStringLiteral("*.kvdll*")}, QDir::Files).isEmpty());
        QVERIFY(UiHarness::waitFor([&] { return form.isSearching(); }, 3000));
        QVERIFY(!form.offlineForm());
        QVERIFY(!USBManager::getInstance()->hasHandle());
    }

    // A transmitter on the bus whose node cannot be opened: the window says
    // why and how to fix it, goes back to searching once it is pulled, and
    // takes it as soon as it opens.
    void unopenableTransmitterIsExplained() {
        GuiTestEnvironment env;
        CableCutter cutter;
        VirtualLinkFixture link(&cutter);
        cutter.target = &link.vt;
        cutter.refuseOpen = true;
        link.vt.setInterfaces({{QStringLiteral("/dev/korvex-test-no-such-hidraw"), 0}});
        link.vt.identity()->receiverPresent = false;
        ModalWatcher watcher;

        OnLineForm form(nullptr, writeList(env.root()));
        form.show();
        QVERIFY(UiHarness::waitFor([&] { return !form.refusal().isEmpty(); }, 3000));
        QVERIFY(!form.isHoldingDevice());
        QVERIFY(!button(form, "mangeBtn")->isEnabled());
        QCOMPARE(status(form), form.refusal());
        QVERIFY2(status(form).contains(QStringLiteral("70-korvex-transmitter.rules")) &&
                     status(form).contains(QStringLiteral("udevadm control --reload-rules")) &&
                     status(form).contains(QStringLiteral("/dev/korvex-test-no-such-hidraw")),
                 qPrintable(status(form)));
        // The window shows it in place; no prompt over the login.
        QVERIFY(watcher.prompts.isEmpty());

        link.vt.unplug();
        QVERIFY(UiHarness::waitFor([&] { return status(form) == QStringLiteral("未检测到联机设备"); }, 3000));
        QVERIFY(form.refusal().isEmpty());

        cutter.refuseOpen = false;
        link.vt.plugIn();
        QVERIFY(UiHarness::waitFor([&] { return form.isHoldingDevice(); }, 3000));
        QVERIFY(status(form).isEmpty());
        QVERIFY(button(form, "mangeBtn")->isEnabled());
    }
};

QTEST_MAIN(TestOfflineWindow)
#include "tst_offlinewindow.moc"
