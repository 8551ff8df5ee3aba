/*
 * Tests DeviceHotPlug against the virtual transmitter. A poll finds an arrival, opens the USB link
 * and records the model; a worker thread then runs the identity query while LinkBusyState reserves
 * the link; removal notices either close the link or mark it to be closed. All HID traffic passes
 * through GatedTransport, which can refuse opens or park one read or write, so a test can unplug
 * or close while a worker is inside the device. init resets the link, the singleton's lists and
 * the DeviceHotPlug before each test, and cleanup frees any parked worker and waits for the query
 * to end before tearing down.
 */
#include "data/DataManager.h"
#include "data/ProductIdLists.h"
#include "device/DeviceHotPlug.h"
#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "platform/DeviceRemovalMonitor.h"
#include "tests/support/VirtualLinkFixture.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QLoggingCategory>
#include <QPointer>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {
// Passes everything on to the virtual transmitter, but can refuse to open,
// can hold the next read or write until the test lets it go, and hands out
// heap handles that are freed on close: a read or write on a handle closed
// under it is then a use after free that AddressSanitizer reports.
class GatedTransport : public HidTransport {
public:
    // Set once in initTestCase; every transport call below forwards to it.
    VirtualTransmitter* vt = nullptr;
    std::atomic<bool> refuseOpen{false};
    std::atomic<bool> holdRead{false};
    std::atomic<bool> holdWrite{false};
    // True while a thread is parked in gate, so a test can wait until a read or write is really
    // inside the transport.
    std::atomic<bool> inside{false};
    // A parked call waits here; the test frees it by releasing one slot.
    QSemaphore release;
    // Counts real closes, so a test can tell a deferred close from one done at once.
    std::atomic<int> closes{0};

    // Wraps the virtual handle together with a marker word. close deletes the wrapper, so any
    // later use goes through freed memory.
    struct Handle {
        HidHandle inner;
        quint32 magic;
    };

    int init() override { return 0; }
    void exit() override {}
    QList<HidDeviceInfo> enumerate(unsigned short v, unsigned short p) override { return vt->enumerate(v, p); }
    HidHandle openPath(const QString& path) override {
        if (refuseOpen)
            return nullptr;
        HidHandle inner = vt->openPath(path);
        // A failed inner open stays null and is not wrapped.
        return inner ? new Handle{inner, 0x4B585458} : nullptr;
    }
    int write(HidHandle h, const unsigned char* data, size_t length) override {
        gate(holdWrite);
        return vt->write(use(h), data, length);
    }
    int read(HidHandle h, unsigned char* data, size_t length, int timeoutMs) override {
        gate(holdRead);
        return vt->read(use(h), data, length, timeoutMs);
    }
    void close(HidHandle h) override {
        auto* handle = static_cast<Handle*>(h);
        vt->close(handle->inner);
        delete handle;
        ++closes;
    }

private:
    // exchange(false) makes each hold stop exactly one call: the first read or write after the
    // flag is set parks, and later calls pass straight through.
    void gate(std::atomic<bool>& hold) {
        if (!hold.exchange(false))
            return;
        inside = true;
        release.acquire();
        inside = false;
    }
    // Unwraps the handle, and stops the run with qFatal when the marker no longer matches.
    static HidHandle use(HidHandle h) {
        auto* handle = static_cast<Handle*>(h);
        if (handle->magic != 0x4B585458)
            qFatal("handle used after it was closed");
        return handle->inner;
    }
};

// Transmitter rows from the sample CSV, plus KX-LC, whose id is in lower case with blanks around
// it, and KX-BAD, whose id is not hexadecimal.
QList<QStringList> sampleRows() {
    QList<QStringList> rows;
    ProductIdLists::readList(QStringLiteral(KORVEX_SOURCE_DIR "/refserver/data/files/catalogue/Product_ID_List._Sendor.csv"),
                             ProductIdLists::TransmitterFields, &rows);
    // Forms the sample lists do not show.
    rows << QStringList{"KX-LC", " 8e0a ", "V1", "0", "1", "lc", "1"}
         << QStringList{"KX-BAD", "zz", "V1", "1", "1", "x", "1"};
    return rows;
}
} // namespace

// Arrival, removal and the link's single user, against the virtual
// transmitter in simulated time.
class TestDeviceHotPlug : public QObject {
    Q_OBJECT
    GatedTransport gate;
    // Declared after gate, which it takes, and before vt and usb, which refer into it; members are
    // initialised in declaration order.
    VirtualLinkFixture link{&gate};
    VirtualTransmitter& vt = link.vt;
    USBManager* const usb = link.usb;
    // Set in initTestCase. The DeviceHotPlug is rebuilt in init, so no state carries from one test
    // to the next.
    DataManager* dm = nullptr;
    std::unique_ptr<DeviceHotPlug> hot;

    // The transmitter with these ids plugged in and found by one poll.
    bool plugAndPoll(quint16 pid = 0x8E00) {
        vt.setUsbIds(0x284E, pid);
        vt.setInterfaces({{QStringLiteral("virtual:284e:%1:mi_00").arg(pid, 4, 16, QLatin1Char('0')), 0}});
        vt.plugIn();
        hot->handleTimeoutDevice();
        return hot->deviceAttached();
    }
    // The identity query of the last arrival has ended and the link is free.
    bool queryEnded() {
        // Both conditions must hold, the query flag down and the link given back, within ten
        // seconds.
        return QTest::qWaitFor([this] { return !hot->queryRunning() && !LinkBusyState::instance()->isBusy(); },
                               10000);
    }
    int commandsSent(quint32 cmd) const { return link.sent(cmd).size(); }

private slots:
    void initTestCase() {
        // Turns off debug output from every category for the whole run.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        gate.vt = &vt;
        dm = DataManager::instance();
    }
    void init() {
        usb->closeDevice();
        vt.resetState();
        vt.unplug();
        gate.refuseOpen = false;
        gate.closes = 0;
        dm->reset();
        dm->transmitterIdList = sampleRows();
        // A single receiver row, RX-6 with id 26; arrivalRecordsTheModel expects the query to
        // report that model.
        dm->receiverIdList = {{"RX-6", "26", "T1", "", "", "", "", "", ""}};
        // Catalogue entry for KX-8 only: an arrival of KX-8 fills the current release lists, and
        // other models must leave them empty.
        DirectDeviceEntry kx8;
        kx8.name = QStringLiteral("KX-8");
        kx8.down = QStringList{"d1", "d2"};
        kx8.help = QStringList{"h1", "h2"};
        kx8.bin = QStringList{"KX8_v1.bin", "KX8_v2.bin"};
        kx8.falsh = QStringList{"", "KX8_v2_ext.bin"};
        dm->directDevices = {kx8};
        hot = std::make_unique<DeviceHotPlug>();
        // Makes the virtual unplug reach every removal monitor, the way a platform notice would.
        vt.setRemovalListener(&DeviceRemovalMonitor::reportRemovalToAll);
    }
    void cleanup() {
        // A failed check may have left a worker waiting at the gate.
        gate.holdRead = gate.holdWrite = false;
        // Releases only when a worker is parked; a stray slot would let the next test's first held
        // call pass.
        if (gate.inside)
            gate.release.release();
        QVERIFY(queryEnded());
        // Drops any leftover slot so that the next hold parks again.
        gate.release.tryAcquire(gate.release.available());
        vt.setRemovalListener(nullptr);
        hot.reset();
        usb->closeDevice();
    }

    void arrivalRecordsTheModel_data() {
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<bool>("releaseLists");
        // Each row gives the pid to plug, the record deviceArrived must carry, and whether KX-8's
        // release lists become current. Record fields 6 and 7 end up in currentDeviceHollcat and
        // currentDeviceType.
        QTest::newRow("first kind") << quint16(0x8E00)
                                    << QStringList{"KX-8", "284E", "8E00", "V1.1.0", "1", "1", "1", "1"} << true;
        QTest::newRow("second kind, backtick") << quint16(0x8E01)
                                               << QStringList{"KX-12", "284E", "8E01", "V2.0.1", "1", "0", "1", "1"}
                                               << false;
        // A row whose id is written as 0x00008e10 still matches 0x8E10, and the record keeps the
        // id text as it is written.
        QTest::newRow("RF module row 0x00008e10") << quint16(0x8E10)
                                                  << QStringList{"KX-RF1", "284E", "0x00008e10", "V1.0.0", "0", "0",
                                                                 "0", "3"}
                                                  << false;
        QTest::newRow("lower case, blanks") << quint16(0x8E0A)
                                            << QStringList{"KX-LC", "284E", " 8e0a ", "V1", "0", "1", "lc", "1"}
                                            << false;
    }
    void arrivalRecordsTheModel() {
        QFETCH(quint16, pid);
        QFETCH(QStringList, record);
        QFETCH(bool, releaseLists);
        vt.identity()->txFirmwareVersion = QStringLiteral("3.1.4");
        // The lists left from another model must be replaced, or emptied when the model has no
        // catalogue entry.
        dm->currentTransmitterImages = QStringList{"left over from another model"};
        QSignalSpy arrived(hot.get(), &DeviceHotPlug::deviceArrived);
        QSignalSpy ended(hot.get(), &DeviceHotPlug::identityQueryFinished);

        // A poll with nothing plugged in attaches nothing.
        hot->handleTimeoutDevice();
        QVERIFY(!hot->deviceAttached());
        QVERIFY(plugAndPoll(pid));
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived.at(0).at(0).toStringList(), record);
        QVERIFY(usb->isOpen);
        QCOMPARE(dm->currentDeviceName, record.at(0));
        QCOMPARE(dm->currentDeviceProductId, pid);
        QCOMPARE(dm->currentDeviceType, record.at(7));
        QCOMPARE(dm->currentDeviceHollcat, record.at(6));
        const auto lists = [&](const QStringList& l) { return releaseLists ? l : QStringList(); };
        QCOMPARE(dm->currentTransmitterImages, lists({"KX8_v1.bin", "KX8_v2.bin"}));
        QCOMPARE(dm->currentTransmitterFlashImages, lists({"", "KX8_v2_ext.bin"}));
        QCOMPARE(dm->currentTransmitterDown, lists({"d1", "d2"}));
        QCOMPARE(dm->currentTransmitterHelp, lists({"h1", "h2"}));

        // The identity query runs on its own and its worker is deleted after it.
        const QPointer<QThread> worker = LinkBusyState::instance()->holder();
        QVERIFY(worker);
        QVERIFY(queryEnded());
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        QCOMPARE(dm->txFirmwareVersion, QStringLiteral("3.1.4"));
        QCOMPARE(dm->rxModelName, QStringLiteral("RX-6"));
        QTRY_VERIFY(worker.isNull());

        // Held: further ticks neither enumerate a new device nor ask again.
        hot->handleTimeoutDevice();
        QCOMPARE(arrived.size(), 1);
        // The 0x01 command is still counted once, from the single query.
        QCOMPARE(commandsSent(0x01), 1);
    }

    void earlierRowWins() {
        // Two rows name the same product: the first is taken.
        dm->transmitterIdList.prepend({"KX-FIRST", "8E01", "V0", "0", "0", "f", "1"});
        hot = std::make_unique<DeviceHotPlug>();
        QVERIFY(plugAndPoll(0x8E01));
        QCOMPARE(dm->currentDeviceName, QStringLiteral("KX-FIRST"));
    }

    // Uses the real timer: the device is plugged in 200 ms after start and must be attached within
    // 600 ms of that.
    void realTimePollFindsWithinHalfASecond() {
        hot->start();
        QTest::qWait(200);
        vt.plugIn();
        QElapsedTimer t;
        t.start();
        QTRY_VERIFY_WITH_TIMEOUT(hot->deviceAttached(), 600);
        QVERIFY2(t.elapsed() <= 600, qPrintable(QString::number(t.elapsed())));
    }

    // A udev add notice starts a poll at once, so the arrival is seen before this call returns,
    // with no timer tick.
    void udevArrivalPollsAtOnce() {
        QSignalSpy arrived(hot.get(), &DeviceHotPlug::deviceArrived);
        vt.plugIn();
        emit hot->removalMonitor()->deviceAdded();
        QCOMPARE(arrived.size(), 1);
    }

    // Decides whether a reported path names the attached transmitter. Its vendor and product in
    // either case, or in udev form, count as a match; other ids, USB storage with the same ids, an
    // empty path and a path with no ids do not.
    void removalPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("removes");
        const QString own = DeviceRemovalMonitor::interfacePath(0x284E, 0x8E00, 0);
        QTest::newRow("attached transmitter") << own << true;
        QTest::newRow("lower-case path") << own.toLower() << true;
        QTest::newRow("udev form") << DeviceRemovalMonitor::pathFromUdev("284e/8e00/100", "/devices/pci0000:00/usb1/1-2/1-2:1.0")
                                   << true;
        QTest::newRow("another product id") << DeviceRemovalMonitor::interfacePath(0x284E, 0x8E01, 0) << false;
        QTest::newRow("another vendor") << DeviceRemovalMonitor::interfacePath(0x1234, 0x8E00, 0) << false;
        QTest::newRow("USB storage with the same ids")
            << QStringLiteral("\\\\?\\USBSTOR#VID_284E&PID_8E00#0001#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}") << false;
        QTest::newRow("usb storage, lower case")
            << QStringLiteral("\\\\?\\usbstor#vid_284e&pid_8e00#0001#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no ids") << QStringLiteral("\\\\?\\HID#something#else") << false;
    }
    void removalPath() {
        QFETCH(QString, path);
        QFETCH(bool, removes);
        QVERIFY(plugAndPoll(0x8E00));
        QVERIFY(queryEnded());
        QSignalSpy removed(hot.get(), &DeviceHotPlug::deviceRemoved);
        QSignalSpy closed(hot.get(), &DeviceHotPlug::linkClosed);
        hot->removalMonitor()->reportRemoval(path);
        QTRY_COMPARE(removed.size(), removes ? 1 : 0);
        QTest::qWait(20); // a removal that must be ignored has had its chance
        QCOMPARE(removed.size(), removes ? 1 : 0);
        QCOMPARE(hot->deviceAttached(), !removes);
        QCOMPARE(closed.size(), removes ? 1 : 0);
        QCOMPARE(usb->hasHandle(), !removes);
        QCOMPARE(bool(usb->isOpen), !removes);
        // The held enumeration empties only when the removal is accepted.
        QCOMPARE(hot->heldEnumeration().isEmpty(), removes);
    }

    // The notice carried by deviceRemoved depends on the update flags: no update gives
    // CableDisconnected, a receiver update gives UpdateMayFail, and a transmitter update gives
    // None.
    void removalNotice_data() {
        QTest::addColumn<bool>("receiverUpdate");
        QTest::addColumn<bool>("transmitterUpdate");
        QTest::addColumn<DeviceHotPlug::RemovalNotice>("notice");
        QTest::newRow("idle") << false << false << DeviceHotPlug::RemovalNotice::CableDisconnected;
        QTest::newRow("receiver update") << true << false << DeviceHotPlug::RemovalNotice::UpdateMayFail;
        QTest::newRow("transmitter update") << false << true << DeviceHotPlug::RemovalNotice::None;
    }
    void removalNotice() {
        QFETCH(bool, receiverUpdate);
        QFETCH(bool, transmitterUpdate);
        QFETCH(DeviceHotPlug::RemovalNotice, notice);
        QVERIFY(plugAndPoll(0x8E00));
        QVERIFY(queryEnded());
        dm->receiverUpdateRunning = receiverUpdate;
        dm->transmitterUpdateRunning = transmitterUpdate;
        QSignalSpy removed(hot.get(), &DeviceHotPlug::deviceRemoved);
        vt.unplug(); // the virtual transmitter's own removal notification
        QTRY_COMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(0).value<DeviceHotPlug::RemovalNotice>(), notice);
        QVERIFY(!usb->hasHandle());
        // Polling resumes: the transmitter is found again when it is back.
        dm->receiverUpdateRunning = dm->transmitterUpdateRunning = false;
        QVERIFY(plugAndPoll(0x8E00));
    }

    void unopenableIsNotHeld_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("udevHint");
        // A path under /dev/ must get the udev rules advice; the other refusal gets a plain
        // reason.
        QTest::newRow("hidraw node without access") << QStringLiteral("/dev/korvex-test-no-such-hidraw") << true;
        QTest::newRow("other refusal") << QStringLiteral("virtual:284e:8e00:mi_00") << false;
    }
    void unopenableIsNotHeld() {
        QFETCH(QString, path);
        QFETCH(bool, udevHint);
        vt.setInterfaces({{path, 0}});
        vt.plugIn();
        gate.refuseOpen = true;
        QSignalSpy refused(hot.get(), &DeviceHotPlug::openRefused);
        QSignalSpy arrived(hot.get(), &DeviceHotPlug::deviceArrived);
        // Three polls against a device that cannot be opened: the refusal is reported once and
        // nothing is held.
        for (int i = 0; i < 3; ++i)
            hot->handleTimeoutDevice();
        QVERIFY(!hot->deviceAttached());
        QVERIFY(!usb->hasHandle());
        QCOMPARE(arrived.size(), 0);
        QCOMPARE(refused.size(), 1); // said once, not every half second
        const QString reason = refused.at(0).at(0).toString();
        QVERIFY2(reason.contains(QStringLiteral("KX-8")), qPrintable(reason));
        QCOMPARE(reason.contains(QStringLiteral("70-korvex-transmitter.rules")), udevHint);
        QCOMPARE(reason.contains(QStringLiteral("udevadm control --reload-rules")), udevHint);
        // The path itself appears in the reason only together with the udev advice.
        QCOMPARE(reason.contains(path), udevHint);

        // The poll keeps trying: once it opens, it is attached.
        gate.refuseOpen = false;
        hot->handleTimeoutDevice();
        QVERIFY(hot->deviceAttached());
        QVERIFY(queryEnded());

        // Gone and back, still refused: said again.
        vt.unplug();
        QTRY_VERIFY(!hot->deviceAttached());
        // One poll with the device gone, then a refused arrival, which must be reported a second
        // time.
        hot->handleTimeoutDevice();
        gate.refuseOpen = true;
        vt.plugIn();
        hot->handleTimeoutDevice();
        QCOMPARE(refused.size(), 2);
    }

    // Right after the arrival poll, the query's worker holds the link, and this thread may not
    // slip its own command in between.
    void otherThreadsWaitForTheQuery() {
        vt.plugIn();
        vt.clearCommandLog();
        hot->handleTimeoutDevice();
        QVERIFY(LinkBusyState::instance()->isBusy());
        // An exchange from the interface thread while the query holds the link is refused.
        usb->setCommand(0x6D);
        QCOMPARE(usb->writeCommand(), -1);
        QVERIFY(LinkBusyState::instance()->waitUntilFree(10000));
        QVector<VirtualCommand> log = vt.commandLog();
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.first().cmd, quint32(0x01)); // the refused command never reached the device
        QCOMPARE(log.last().cmd, quint32(0x72));  // the query ended its exchange
        // Free again: the same exchange goes through.
        usb->setCommand(0x6D);
        QVERIFY(usb->writeCommand() > 0);
        log = vt.commandLog();
        QCOMPARE(log.last().cmd, quint32(0x6D));
    }

    void endedHolderFreesTheLinkForItsOwnerThread() {
        vt.plugIn();
        usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));
        std::unique_ptr<QThread> worker(QThread::create([] {}));
        // hold is taken from the test thread for a worker that does nothing. The link stays busy
        // until that worker's end reaches this thread's event loop, which QTRY_VERIFY lets run.
        QVERIFY(LinkBusyState::instance()->hold(worker.get()));
        worker->start();
        QVERIFY(worker->wait(5000)); // run() has returned; its end is not delivered yet
        QVERIFY(LinkBusyState::instance()->isBusy());
        usb->setCommand(0x6D);
        QVERIFY(usb->writeCommand() > 0); // the interface thread may go on
        int other = 0;
        // A plain std::thread stands for any other thread, and join makes its result ready before
        // the compare.
        std::thread([&] { other = usb->writeCommand(); }).join();
        QCOMPARE(other, -1); // any other thread waits for the end
        QTRY_VERIFY(!LinkBusyState::instance()->isBusy());
    }

    // Unplug while the worker is parked in a read, while it is parked in a write, or before the
    // query has begun.
    void unplugDuringIdentityQuery_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("inside a read") << QStringLiteral("read");
        QTest::newRow("inside a write") << QStringLiteral("write");
        QTest::newRow("before the query started") << QStringLiteral("before");
    }
    void unplugDuringIdentityQuery() {
        QFETCH(QString, where);
        QSignalSpy ended(hot.get(), &DeviceHotPlug::identityQueryFinished);
        QSignalSpy closed(hot.get(), &DeviceHotPlug::linkClosed);
        (where == QLatin1String("read") ? gate.holdRead : gate.holdWrite) = where != QLatin1String("before");
        QVERIFY(plugAndPoll(0x8E00));
        if (where != QLatin1String("before"))
            QTRY_VERIFY_WITH_TIMEOUT(gate.inside, 5000);

        vt.unplug();
        QTRY_VERIFY(!hot->deviceAttached());
        if (where == QLatin1String("before")) {
            // Never started: nothing to wait for.
            QVERIFY(!hot->queryRunning());
            QCOMPARE(closed.size(), 1);
            QCOMPARE(gate.closes.load(), 1);
        } else {
            // The handle stays open under the worker; the link is only marked closed.
            QVERIFY(hot->closePending());
            QVERIFY(!usb->isOpen);
            QVERIFY(usb->hasHandle());
            QCOMPARE(gate.closes.load(), 0);
            QCOMPARE(closed.size(), 0);
            // A new arrival waits for the worker.
            vt.plugIn();
            hot->handleTimeoutDevice();
            QVERIFY(!hot->deviceAttached());
            vt.unplug();
            // Freeing the parked call lets the worker fail its step and end; only after that is
            // the handle closed and linkClosed emitted.
            gate.release.release();
            QVERIFY(queryEnded());
            QTRY_COMPARE(closed.size(), 1);
            QCOMPARE(ended.size(), 1);
            QCOMPARE(ended.at(0).at(0).toBool(), false); // the worker failed its step
            QCOMPARE(gate.closes.load(), 1);
            QVERIFY(!usb->hasHandle());
            QVERIFY(!hot->closePending());
        }

        // The next plug works.
        gate.holdRead = gate.holdWrite = false;
        vt.identity()->txFirmwareVersion = QStringLiteral("4.0.2");
        QVERIFY(plugAndPoll(0x8E00));
        QVERIFY(queryEnded());
        QCOMPARE(ended.last().at(0).toBool(), true);
        QCOMPARE(dm->txFirmwareVersion, QStringLiteral("4.0.2"));
    }

    void closeDuringAReadWaitsForIt() {
        // Any caller of closeDevice, not only the hot-plug: the handle a read
        // is using is closed when the read returns.
        vt.plugIn();
        usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));
        QVERIFY(usb->isOpen);
        gate.holdRead = true;
        // getCommand on this thread parks in the gated read.
        std::thread reader([this] { usb->getCommand(); });
        // Lets the parked read return, joins the reader and clears any spare slot.
        const auto finishRead = [&] {
            gate.holdRead = false;
            gate.release.release();
            reader.join();
            gate.release.tryAcquire(gate.release.available());
        };
        // Runs finishRead if a check fails first, so the reader is never still joinable when it is
        // destroyed; destroying a joinable std::thread terminates the program.
        const auto guard = qScopeGuard([&] {
            if (reader.joinable())
                finishRead();
        });
        QTRY_VERIFY_WITH_TIMEOUT(gate.inside, 5000);
        usb->closeDevice();
        // closeDevice detaches the handle at once, but the real close waits for the read, so
        // closes stays at 0 until finishRead runs.
        QVERIFY(!usb->hasHandle());
        QCOMPARE(gate.closes.load(), 0);
        finishRead();
        QCOMPARE(gate.closes.load(), 1);
        // And a new open meanwhile is not disturbed by it.
        usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));
        QVERIFY(link.linkAnswers());
    }

    // An arrival during a transmitter update is attached without a query. The query runs on the
    // first poll after the update flag drops, and it sees the new firmware.
    void transmitterUpdateReturnIsQueriedAgain() {
        vt.identity()->txFirmwareVersion = QStringLiteral("1.0.0");
        QVERIFY(plugAndPoll(0x8E00));
        QVERIFY(queryEnded());
        QCOMPARE(dm->txFirmwareVersion, QStringLiteral("1.0.0"));

        // The update restarts the transmitter with its new firmware.
        dm->transmitterUpdateRunning = true;
        vt.identity()->txFirmwareVersion = QStringLiteral("1.2.0");
        vt.unplug();
        QTRY_VERIFY(!hot->deviceAttached());
        vt.clearCommandLog();
        QVERIFY(plugAndPoll(0x8E00));
        // Waits three query delays, long enough that a query would already have started.
        QTest::qWait(QueryWaitMs);
        QVERIFY(!hot->queryRunning());
        QCOMPARE(commandsSent(0x01), 0); // not while the update still runs

        dm->transmitterUpdateRunning = false;
        hot->handleTimeoutDevice();
        QVERIFY(hot->queryRunning());
        QVERIFY(queryEnded());
        QCOMPARE(dm->txFirmwareVersion, QStringLiteral("1.2.0"));
    }

    // Without removal notices, each poll checks whether the device is still present, so the
    // unplugged device is dropped on the next tick and its handle is closed.
    void presenceByPollForWindowsWithoutNotification() {
        hot->setPresenceByPoll(true);
        hot->setQueryOnArrival(false);
        // The virtual transmitter sends no removal notice, so only the poll can see the device go.
        vt.setRemovalListener(nullptr);
        QVERIFY(plugAndPoll(0x8E01));
        QVERIFY(!hot->queryRunning());
        QCOMPARE(dm->currentDeviceProductId, quint16(0x8E01));
        vt.unplug();
        hot->handleTimeoutDevice();
        QVERIFY(!hot->deviceAttached());
        QVERIFY(!usb->hasHandle());
    }

private:
    // Three times the hot-plug's own query delay.
    static constexpr int QueryWaitMs = 3 * DeviceHotPlug::QueryDelayMs;
};

QTEST_GUILESS_MAIN(TestDeviceHotPlug)
#include "tst_devicehotplug.moc"
