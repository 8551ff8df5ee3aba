/*
 * Tests the home page QHomeWidgetForm, and the MainWidget around it, against the virtual
 * transmitter. Cases cover plugging and unplugging, the messages shown on removal, a device that
 * cannot be opened, the outline shown with no device, the slide show and the link buttons. Each
 * case builds a Rig: the device starts unplugged, its removals go to DeviceRemovalMonitor, the
 * sample transmitter ID list and one receiver row are loaded, and one model gets a red picture.
 * The page finds the device by polling, so tests plug it in and then wait with bounded QTRY
 * macros, and opened addresses are read from the environment's RecordingLauncher.
 */
#include "data/DataManager.h"
#include "data/ProductIdLists.h"
#include "device/DeviceHotPlug.h"
#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "platform/DeviceRemovalMonitor.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/TransmitterOutline.h"
#include "ui/MainWidget.h"
#include "ui/QDevicesWidgetForm.h"
#include "ui/QHomeWidgetForm.h"
#include "virtualtx/VirtualIdentity.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The home page against the virtual transmitter: it starts unplugged and
// the test plugs it in.
class TestHomePage : public QObject {
    Q_OBJECT

    // Everything one case needs: a data root, the device behind the link,
    // the sample product-ID lists and a picture for the first model.
    struct Rig {
        GuiTestEnvironment env;
        VirtualLinkFixture link;
        DataManager* dm = DataManager::instance();
        Rig() {
            link.vt.unplug();
            link.vt.setRemovalListener(&DeviceRemovalMonitor::reportRemovalToAll);
            ProductIdLists::readList(
                QStringLiteral(KORVEX_SOURCE_DIR "/refserver/data/files/catalogue/Product_ID_List._Sendor.csv"),
                ProductIdLists::TransmitterFields, &dm->transmitterIdList);
            // The only receiver row, which rxModelName must resolve to after a transmitter is
            // plugged in.
            dm->receiverIdList = {{"RX-6", "26", "T1", "", "", "", "", "", ""}};
            // Red, so iconCentre can tell this model's own picture from the drawn outline.
            writePicture(dm->systemDirectory + QStringLiteral("KX-8.png"), Qt::red, QSize(600, 300));
        }
        ~Rig() {
            // The identity query of the last arrival ends before the link goes.
            UiHarness::waitFor([] { return !LinkBusyState::instance()->isBusy(); }, 10000);
            // Cleared before the members are destroyed, so the virtual device stops calling
            // reportRemovalToAll while it is torn down.
            link.vt.setRemovalListener(nullptr);
        }
        // Sets vendor 0x284E and the given product ID, plus one interface whose path holds the ID
        // as four lower-case hex digits, then plugs in; 0x8E00 gives a path ending "8e00:mi_00".
        void plug(quint16 pid) {
            link.vt.setUsbIds(0x284E, pid);
            link.vt.setInterfaces({{QStringLiteral("virtual:284e:%1:mi_00").arg(pid, 4, 16, QLatin1Char('0')), 0}});
            link.vt.plugIn();
        }
    };

    static void writePicture(const QString& path, QColor colour, QSize size = QSize(40, 20)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(path));
    }
    static QToolButton* deviceButton(QWidget* page) { return page->findChild<QToolButton*>("deviceBtn"); }
    static QPushButton* button(QWidget* root, const char* name) { return root->findChild<QPushButton*>(name); }
    // Samples the middle pixel of the icon at the button's icon size; a null image gives an
    // invalid QColor, which plugShowsTheTransmitter rejects.
    static QColor iconCentre(QToolButton* b) {
        const QImage image = b->icon().pixmap(b->iconSize()).toImage();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }

private slots:
    void initTestCase() { GuiLook::initResources(); }
    // slideCounter is static, so without this reset the slide position would carry over from the
    // previous case.
    void init() { QHomeWidgetForm::slideCounter = 0; }

    void plugShowsTheTransmitter_data() {
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exportShown");
        QTest::addColumn<bool>("importShown");
        QTest::addColumn<bool>("ownPicture");
        // Only this first row's model has a picture from the Rig; the other two must fall back to
        // the drawn outline.
        QTest::newRow("demo transmitter 8E00") << quint16(0x8E00) << "KX-8" << true << true << true;
        QTest::newRow("second kind 8E01") << quint16(0x8E01) << "KX-12" << true << false << false;
        QTest::newRow("third kind 8E02") << quint16(0x8E02) << "KX-16" << false << true << false;
    }
    void plugShowsTheTransmitter() {
        QFETCH(quint16, pid);
        QFETCH(QString, name);
        QFETCH(bool, exportShown);
        QFETCH(bool, importShown);
        QFETCH(bool, ownPicture);
        Rig rig;
        rig.link.vt.identity()->txFirmwareVersion = QStringLiteral("2.7.1");
        MainWidget w;
        w.show();
        QHomeWidgetForm* home = w.homePage();
        QToolButton* device = deviceButton(home);
        QCOMPARE(device->text(), QStringLiteral("未检测到设备"));
        QCOMPARE(device->iconSize(), QSize(300, 150));
        QTest::qWait(120); // plugged at some moment between two polls

        // Timing starts just before plugging, so the 600 ms bound covers detection as well as the
        // label change.
        QElapsedTimer t;
        t.start();
        rig.plug(pid);
        QTRY_COMPARE_WITH_TIMEOUT(device->text(), QStringLiteral("联机设备设置"), 600);
        QVERIFY2(t.elapsed() <= 600, qPrintable(QString::number(t.elapsed())));
        QVERIFY(home->deviceAttached);
        // The model's own picture where one was downloaded, the outline otherwise.
        const QColor centre = iconCentre(device);
        QCOMPARE(centre == QColor(Qt::red), ownPicture);
        QVERIFY(centre.isValid());

        QCOMPARE(rig.dm->currentDeviceName, name);
        QCOMPARE(rig.dm->currentDeviceProductId, pid);
        // The device type is "1" for all three rows; Hollcat is "0" only for the third product ID.
        QCOMPARE(rig.dm->currentDeviceType, QStringLiteral("1"));
        QCOMPARE(rig.dm->currentDeviceHollcat, name == QLatin1String("KX-16") ? QStringLiteral("0") : QStringLiteral("1"));
        // Firmware version and receiver name arrive after the label changes, so each gets its own
        // 5 s wait.
        QTRY_COMPARE_WITH_TIMEOUT(rig.dm->txFirmwareVersion, QStringLiteral("2.7.1"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.dm->rxModelName, QStringLiteral("RX-6"), 5000);

        // The device page's transfer buttons follow the catalogue row.
        QDevicesWidgetForm* devices = w.devicePage();
        QCOMPARE(!button(devices, "pushButton02")->isHidden(), exportShown);
        QCOMPARE(!button(devices, "pushButton03")->isHidden(), importShown);
        QVERIFY(home->isDeviceConnected());
    }

    void unplugTellsWhy_data() {
        QTest::addColumn<bool>("receiverUpdate");
        QTest::addColumn<bool>("transmitterUpdate");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("idle") << false << false << QStringList{"USB线已断开，请检查连接"};
        QTest::newRow("receiver update") << true << false << QStringList{"USB断开，更新可能失败"};
        QTest::newRow("transmitter update") << false << true << QStringList();
    }
    // Removals of another product ID, and of a storage path carrying the same IDs, must leave the
    // device attached and raise no prompt. Only the real unplug detaches it and drops the USB
    // handle, with a message that depends on which update flag is set.
    void unplugTellsWhy() {
        QFETCH(bool, receiverUpdate);
        QFETCH(bool, transmitterUpdate);
        QFETCH(QStringList, messages);
        Rig rig;
        QHomeWidgetForm home;
        rig.plug(0x8E00);
        QTRY_VERIFY_WITH_TIMEOUT(home.deviceAttached, 2000);
        // Waits for the identity query started by the arrival, so the flags are set and the
        // removals reported on an idle link.
        QVERIFY(UiHarness::waitFor([] { return !LinkBusyState::instance()->isBusy(); }, 10000));
        rig.dm->receiverUpdateRunning = receiverUpdate;
        rig.dm->transmitterUpdateRunning = transmitterUpdate;

        ModalWatcher watcher;
        // Removals of other devices change nothing.
        DeviceRemovalMonitor::reportRemovalToAll(DeviceRemovalMonitor::interfacePath(0x284E, 0x8E01, 0));
        DeviceRemovalMonitor::reportRemovalToAll(
            QStringLiteral("\\\\?\\USBSTOR#VID_284E&PID_8E00#0001#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}"));
        QTest::qWait(50);
        QVERIFY(home.deviceAttached);
        QVERIFY(watcher.prompts.isEmpty());

        rig.link.vt.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(deviceButton(&home)->text(), QStringLiteral("未检测到设备"), 2000);
        QVERIFY(!home.deviceAttached);
        QVERIFY(!USBManager::getInstance()->hasHandle());
        // The extra wait lets a prompt that comes after the label change still be recorded before
        // the messages are compared.
        QTest::qWait(100);
        QCOMPARE(watcher.messages(), messages);
        for (const ModalWatcher::Prompt& p : watcher.prompts) {
            QCOMPARE(p.title, QStringLiteral("提示"));
            QCOMPARE(p.button01, QStringLiteral("确定"));
        }
    }

    void unopenableTransmitterIsExplainedOnce() {
        Rig rig;
        // A hidraw node the user may not open.
        rig.link.vt.setInterfaces({{QStringLiteral("/dev/korvex-test-no-such-hidraw"), 0}});
        // Lists the virtual device's interfaces but returns nullptr from openPath and -1 from
        // every write and read, so the page finds the device and cannot open it.
        class Refusing : public HidTransport {
        public:
            VirtualTransmitter* vt;
            int init() override { return 0; }
            void exit() override {}
            QList<HidDeviceInfo> enumerate(unsigned short v, unsigned short p) override { return vt->enumerate(v, p); }
            HidHandle openPath(const QString&) override { return nullptr; }
            int write(HidHandle, const unsigned char*, size_t) override { return -1; }
            int read(HidHandle, unsigned char*, size_t, int) override { return -1; }
            void close(HidHandle) override {}
        } refusing;
        refusing.vt = &rig.link.vt;
        // Installed before the page exists and swapped back before the checks, so the usual
        // transport is back in place even when a check fails.
        HidTransport::setInstance(&refusing);
        ModalWatcher watcher;
        QHomeWidgetForm home;
        rig.link.vt.plugIn();
        // One prompt must appear, and the longer wait gives further polls a chance to add a second
        // prompt that the count would then catch.
        QTRY_COMPARE_WITH_TIMEOUT(watcher.prompts.size(), 1, 2000);
        QTest::qWait(1200); // two more polls
        HidTransport::setInstance(&rig.link.vt);
        QCOMPARE(watcher.prompts.size(), 1);
        QVERIFY2(watcher.prompts.at(0).message.contains(QStringLiteral("70-korvex-transmitter.rules")),
                 qPrintable(watcher.prompts.at(0).message));
        QVERIFY(!home.deviceAttached);
    }

    void noDeviceOutlineIsTheCompiledDrawing() {
        // The faded outline is compiled in as the drawing's own pixels: the
        // button shows exactly what the drawing code paints.
        const QImage drawn = TransmitterOutline::draw(false);
        // barePixels reads the raw resource at TransmitterOutline::Width as premultiplied ARGB32;
        // it must equal draw(false) pixel for pixel, and draw(true) must differ from it.
        const QImage compiled = GuiLook::barePixels(QStringLiteral(":/Img/deviceAbsent.argb32"),
                                                    TransmitterOutline::Width, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(compiled, drawn);
        QVERIFY(drawn != TransmitterOutline::draw(true));
        Rig rig;
        QHomeWidgetForm home;
        const QImage shown = deviceButton(&home)->icon().pixmap(deviceButton(&home)->iconSize()).toImage();
        // QImage equality also compares formats, so the icon is converted to the outline's format
        // first.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
    }

    void slidesStepInOrderAndWrap() {
        Rig rig;
        for (int i = 1; i <= 3; ++i) {
            PictureEntry e;
            e.name = QStringLiteral("slide %1").arg(i);
            e.http = QStringLiteral("https://example.invalid/%1").arg(i);
            e.file = QStringLiteral("s%1.png").arg(i);
            // The slides get reds of 40, 80 and 120, so each one has its own picture.
            writePicture(rig.dm->systemDirectory + e.file, QColor(40 * i, 0, 0));
            rig.dm->mainPictures << e;
        }
        QHomeWidgetForm home;
        QStringList shown;
        // 1 tick, then 7 per step: 3 -> 2 -> 1 -> 3.
        for (int tick = 0; tick < 1 + 3 * QHomeWidgetForm::SlideTicks; ++tick) {
            const QString before = home.slideFile();
            home.handleTimeout();
            if (home.slideFile() != before || shown.isEmpty())
                shown << home.slideFile();
        }
        QCOMPARE(shown, (QStringList{"s3.png", "s2.png", "s1.png", "s3.png"}));
        // Turning right from s3 wraps around to s1, and the link button opens that slide's http
        // address through the recording launcher.
        home.onTurnRightBtn();
        QCOMPARE(home.slideFile(), QStringLiteral("s1.png"));
        home.onTurnHttpBtn();
        QCOMPARE(rig.env.launcher.urls, QList<QUrl>{QUrl("https://example.invalid/1")});

        // A missing picture leaves the previous background.
        rig.dm->mainPictures[1].file = QStringLiteral("not-downloaded.png");
        // Stepping onto the entry whose file is missing still moves the index to 1, but the shown
        // file stays s1.png.
        home.onTurnRightBtn();
        QCOMPARE(home.slideIndex(), 1);
        QCOMPARE(home.slideFile(), QStringLiteral("s1.png"));
    }

    // With no slides, ticks and all three buttons do nothing: no file is shown and no address is
    // opened.
    void emptySlideListShowsNothing() {
        Rig rig;
        QHomeWidgetForm home;
        home.show();
        for (int tick = 0; tick < 20; ++tick)
            home.handleTimeout();
        home.onTurnLeftBtn();
        home.onTurnRightBtn();
        home.onTurnHttpBtn();
        QVERIFY(home.slideFile().isEmpty());
        QVERIFY(rig.env.launcher.urls.isEmpty());
    }

    // A hover move on the slide widget stops the show and a hover leave restarts it; the events
    // are sent directly, so no real mouse is needed.
    void hoverPausesTheSlideShow() {
        Rig rig;
        QHomeWidgetForm home;
        QWidget* slides = home.findChild<QWidget*>("slideWidget");
        QVERIFY(home.slideShowRunning());
        QHoverEvent move(QEvent::HoverMove, QPointF(10, 10), QPointF(9, 9));
        QCoreApplication::sendEvent(slides, &move);
        QVERIFY(!home.slideShowRunning());
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(10, 10));
        QCoreApplication::sendEvent(slides, &leave);
        QVERIFY(home.slideShowRunning());
    }

    // The seven addresses go into both the device list and the video list, the first five in group
    // 1 and the last two in group 2 (i / 5 + 1). Clicking all 14 buttons must open only the http
    // and https addresses that have a host, the device list's pair before the video list's.
    void linksOpenOnlyWebAddresses() {
        Rig rig;
        const QStringList links = {"http://example.invalid/a", "file:///etc/passwd", "calc.exe", "",
                                   "https://example.invalid/b", "javascript:alert(1)", "http://"};
        for (int i = 0; i < links.size(); ++i) {
            rig.dm->mainDevices << LinkEntry{i / 5 + 1, QStringLiteral("device %1").arg(i), links.at(i)};
            rig.dm->mainVideos << LinkEntry{i / 5 + 1, QStringLiteral("video %1").arg(i), links.at(i)};
        }
        QHomeWidgetForm home;
        QList<QPushButton*> buttons = home.findChildren<QPushButton*>("linkBtn");
        QCOMPARE(buttons.size(), 2 * links.size());
        for (QPushButton* b : buttons)
            b->click();
        const QList<QUrl> web = {QUrl("http://example.invalid/a"), QUrl("https://example.invalid/b")};
        QCOMPARE(rig.env.launcher.urls, web + web);
    }

    void deviceButtonWithoutDevice_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("confirmed") << QStringLiteral("pushButton01") << QList<int>();
        QTest::newRow("closed") << QStringLiteral("closeBtn") << QList<int>{1};
    }
    // With no device, one prompt appears: confirming with pushButton01 emits no page change, while
    // closing with closeBtn emits onSetCurrentIndex(1). After plugging in, a click emits 1 at once
    // and the prompt count stays at 1.
    void deviceButtonWithoutDevice() {
        QFETCH(QString, answer);
        QFETCH(QList<int>, pages);
        Rig rig;
        QHomeWidgetForm home;
        QSignalSpy spy(&home, &QHomeWidgetForm::onSetCurrentIndex);
        ModalWatcher watcher(answer);
        deviceButton(&home)->click();
        QCOMPARE(watcher.messages(), QStringList{"未检测到联机设备，请将设备连接电脑再试！"});
        QList<int> got;
        for (const QList<QVariant>& a : spy)
            got << a.at(0).toInt();
        QCOMPARE(got, pages);

        // With a transmitter the button leads to the device page at once.
        rig.plug(0x8E00);
        QTRY_VERIFY_WITH_TIMEOUT(home.deviceAttached, 2000);
        spy.clear();
        deviceButton(&home)->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(watcher.prompts.size(), 1);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
