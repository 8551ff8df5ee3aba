/*
 * Drives the virtual transmitter through the USB link set up by VirtualLinkFixture. It sends raw
 * commands and checks both the replies and the state of its VirtualFlash and VirtualReceiver
 * modules. Every command goes through exchange(), which pads the data to one 256-byte block,
 * writes it and polls for the answer for up to 30 s. Most tests call mode() first, because each
 * module answers only in its own link mode. The later tests save and reload the state as a file or
 * a JSON object, and check that the README names every saved key.
 */
#include "device/USBManager.h"
#include "platform/Deadline.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualLinkFixture.h"
#include "update/Crc16.h"
#include "update/Crc32.h"
#include "virtualtx/VirtualFlash.h"
#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualReceiver.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The virtual transmitter's flash and receiver modules as the link sees them,
// and their part of the state file.
class TestVirtualFirmware : public QObject, private VirtualLinkFixture {
    Q_OBJECT

    VirtualFlash* flash() const { return vt.module<VirtualFlash>(); }
    VirtualReceiver* rx() const { return vt.module<VirtualReceiver>(); }

    // One exchange; returns the reply command (0 = none within 30 s).
    quint32 exchange(quint32 cmd, quint32 a1 = 0, quint32 a2 = 0, quint32 a3 = 0, quint32 a4 = 0,
                     const QByteArray& data = QByteArray()) {
        // Cleared first so that a reply left from an earlier exchange is not taken as this
        // command's answer; a zero after the loop means nothing came back.
        usb->replyCmd = 0;
        usb->setCommand(cmd, a1, a2, a3, a4);
        // Data longer than 256 bytes is cut, and shorter data is zero-padded to exactly one block.
        // For example, 5 bytes are followed by 251 zeros.
        QByteArray block = data.left(256);
        block.append(QByteArray(256 - block.size(), '\0'));
        usb->writeCommandData(reinterpret_cast<const unsigned char*>(block.constData()));
        // The loop polls at least once and stops at the first non-zero reply command or after
        // 30000 ms.
        Deadline deadline(30000);
        do
            usb->getCommandData();
        while (usb->replyCmd == 0 && !deadline.expired());
        return usb->replyCmd;
    }
    // The link mode is switched with command 0x6C, with the mode in the second argument, and the
    // switch itself must be echoed.
    void mode(quint32 m) { QCOMPARE(exchange(0x6C, 0, m), 0x6Cu); }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false")); }
    void init() { QVERIFY(openFresh()); }

    void answersOnlyInItsLinkMode() {
        // In mode 1 neither the flash command 0x03 nor the receiver command 0x75 gets an answer.
        mode(1);
        QCOMPARE(exchange(0x03, 100), 0u);
        QCOMPARE(exchange(0x75, 100), 0u);
        // Mode 6 answers only the receiver side and mode 2 only the flash side; 0x74 gets no
        // answer in mode 2.
        mode(6);
        QCOMPARE(exchange(0x03, 100), 0u);
        QCOMPARE(exchange(0x75, 100), 0x75u);
        mode(2);
        QCOMPARE(exchange(0x03, 100), 0x03u);
        QCOMPARE(exchange(0x74), 0u);
    }

    void flashBehavesLikeNor() {
        mode(2);
        // External flash is reached at addresses from 0x80000, so this writes bytes 16 to 19 of
        // externalRange; the reply echoes the address in replyArg1.
        QCOMPARE(exchange(0x05, 0x80000 + 16, 4, 2, 0, QByteArray("\x0F\x0F\xFF\xFF", 4)), 0x05u);
        QCOMPARE(usb->replyArg1, quint32(0x80000 + 16));
        // The second write is ANDed into the first: 0x0F&0xF0 gives 0x00, 0x0F&0xFF gives 0x0F,
        // 0xFF&0x0F gives 0x0F and 0xFF stays 0xFF, as checked next.
        QCOMPARE(exchange(0x05, 0x80000 + 16, 4, 2, 0, QByteArray("\xF0\xFF\x0F\xFF", 4)), 0x05u);
        // Without an erase only bits can be cleared.
        QCOMPARE(flash()->externalRange(16, 4), QByteArray("\x00\x0F\x0F\xFF", 4));
        // The bytes before the written range still read as erased 0xFF.
        QCOMPARE(flash()->externalRange(0, 16), QByteArray(16, char(0xFF)));

        usb->replyCmd = 0;
        // Command 0x06 answers in replyArg3 a CRC32 over 0x20000 bytes from 0x80000, with
        // 0xFFFFFFFF as the third argument. It must equal Crc32 over the same external bytes.
        QCOMPARE(exchange(0x06, 0x80000, 0x20000, 0xFFFFFFFF), 0x06u);
        QCOMPARE(usb->replyArg3, Crc32::compute(flash()->externalRange(0, 0x20000)));

        // An erase at an address inside a sector clears the sector as a whole, so the bits cleared
        // at offset 16 read 0xFF again across the first 0x10000 bytes.
        QCOMPARE(exchange(0x04, 0x80000 + 0x123, 2), 0x04u); // erases the whole sector
        QCOMPARE(flash()->externalRange(0, 0x10000), QByteArray(0x10000, char(0xFF)));

        // 0x03 announces a 5-byte image before those 5 bytes are written at internal address 0.
        // Then 0x08 answers a CRC16 in replyArg3, which must match the fixed value.
        QCOMPARE(exchange(0x03, 5), 0x03u);
        QCOMPARE(exchange(0x05, 0, 5, 1, 0, QByteArray("abc\x01\x02", 5)), 0x05u);
        QCOMPARE(exchange(0x08), 0x08u);
        QCOMPARE(usb->replyArg3, 0x514Au);

        // Outside the flash: never acknowledged.
        QCOMPARE(exchange(0x05, flash()->internalCapacity, 1, 1), 0u);
        // Neither write past the end is acknowledged, and internalFlash keeps exactly the 5 bytes
        // written above, so a refused write does not grow it.
        QCOMPARE(exchange(0x05, 0x7FF00, 256, 2), 0u);
        QCOMPARE(flash()->internalFlash.size(), 5);
    }

    void resetStartsTheNewImage() {
        mode(2);
        // The image carries the version marker followed by "2.3.4", which the transmitter reports
        // after the reset.
        const QByteArray image =
            QByteArray(300, '\x11') + VirtualFlash::versionMarker() + "2.3.4" + QByteArray(40, '\0');
        QCOMPARE(exchange(0x03, quint32(image.size())), 0x03u);
        // The image is sent in 256-byte chunks at rising internal addresses. The last chunk is
        // shorter when the size is not a multiple of 256.
        for (int o = 0; o < image.size(); o += 256)
            QCOMPARE(
                exchange(0x05, quint32(o), quint32(qMin(256, image.size() - o)), 1, 0, image.mid(o, 256)),
                0x05u);
        // 0x07 is written without waiting for a reply, since the transmitter leaves the bus on
        // reset.
        usb->setCommand(0x07);
        const qint64 unpluggedAt = clock.nowMs() + 1; // the report goes out after the 1 ms pacing
        QVERIFY(usb->writeCommand() > 0);
        // Right after the reset command the transmitter is gone, has counted one reset and runs
        // the CRC16 of the image just written.
        QVERIFY(!vt.isPresent());
        QCOMPARE(flash()->resets, 1);
        QCOMPARE(flash()->runningCrc16, Crc16::firmwareImage(image));
        // Moves the fixture clock to one millisecond before the unplug time plus resetReturnMs.
        // The device must still be absent then, and must appear one millisecond later.
        clock.advance(unpluggedAt + flash()->resetReturnMs - 1 - clock.nowMs());
        QVERIFY(!vt.isPresent());
        clock.advance(1);
        QVERIFY(vt.isPresent());
        // The old link ended with the unplug, so it is opened again before the next command.
        reopen();
        QCOMPARE(vt.linkMode(), 1u); // back in normal operation
        QCOMPARE(exchange(0x01), 0x01u);
        // The reply to 0x01 carries the running version at data bytes 46, 43 and 40 as 2, 3 and 4,
        // the parts of "2.3.4".
        QCOMPARE((QList<int>{usb->replyData[46], usb->replyData[43], usb->replyData[40]}),
                 (QList<int>{2, 3, 4}));
    }

    void receiverChecksItsBlocks() {
        // Receiver blocks go in with 0x73 after 0x75 has announced 10 bytes. The check byte is the
        // second argument, the offset the third and the length the fourth.
        mode(6);
        const QByteArray image = QByteArrayLiteral("0123456789");
        const auto check = [](const QByteArray& b) {
            return quint32(VirtualReceiver::checkByte(b.constData(), b.size()));
        };
        QCOMPARE(exchange(0x75, 10), 0x75u);
        // Flipping the lowest bit of the check byte makes replyArg1 0, and the block is not taken.
        QCOMPARE(exchange(0x73, 1, check(image.left(4)) ^ 1, 0, 4, image.left(4)), 0x73u);
        QCOMPARE(usb->replyArg1, 0u); // wrong check byte
        // A block at offset 4 sent before any block at 0 is refused as a gap.
        QCOMPARE(exchange(0x73, 1, check(image.mid(4, 4)), 4, 4, image.mid(4, 4)), 0x73u);
        QCOMPARE(usb->replyArg1, 0u); // a gap
        QCOMPARE(exchange(0x73, 1, check(image.left(4)), 0, 4, image.left(4)), 0x73u);
        // An accepted block answers 1 in replyArg1 and 0 in replyArg3.
        QCOMPARE((QList<quint32>{usb->replyArg1, usb->replyArg3}), (QList<quint32>{1, 0}));
        // Sending the same block again is still acknowledged with 1, and incoming ends up holding
        // the ten bytes once.
        QCOMPARE(exchange(0x73, 1, check(image.left(4)), 0, 4, image.left(4)), 0x73u); // sent again
        QCOMPARE(usb->replyArg1, 1u);
        QCOMPARE(exchange(0x73, 1, check(image.mid(4)), 4, 6, image.mid(4)), 0x73u);
        QCOMPARE(rx()->incoming, image);
        // 0x72 starts the install and 0x74 polls its progress, at most 10 times so that a stuck
        // install cannot hang the test.
        QCOMPARE(exchange(0x72, 1, 1), 0x72u);
        quint32 polls = 0;
        while (rx()->state == VirtualReceiver::Installing && polls < 10) {
            QCOMPARE(exchange(0x74), 0x74u);
            ++polls;
        }
        // A finished install reports 0, 3 and 100 in the three reply arguments, and the received
        // image becomes the receiver's firmware.
        QCOMPARE((QList<quint32>{usb->replyArg1, usb->replyArg2, usb->replyArg3}),
                 (QList<quint32>{0, 3, 100}));
        QCOMPARE(rx()->firmware, image);
    }

    void incompleteTransferFails() {
        mode(6);
        QCOMPARE(exchange(0x75, 10), 0x75u);
        // Only 4 of the 10 announced bytes arrive before 0x72.
        QCOMPARE(exchange(0x73, 1, VirtualReceiver::checkByte("abcd", 4), 0, 4, "abcd"), 0x73u);
        QCOMPARE(exchange(0x72, 1, 1), 0x72u);
        QCOMPARE(exchange(0x74), 0x74u);
        // The status then holds 4 in replyArg2 instead of the 3 of a completed install, and no
        // firmware is installed.
        QCOMPARE(usb->replyArg2, 4u);
        QVERIFY(rx()->firmware.isEmpty());
    }

    void stateFileRoundTrip() {
        // Sets flash and receiver fields, fault settings included, so that each can be compared
        // after loading into another transmitter.
        flash()->internalFlash = QByteArray(1000, '\x42');
        flash()->internalImageSize = 1000;
        flash()->externalFlash = QByteArray(0x18000, '\x24');
        flash()->resets = 2;
        flash()->eraseMs = 123;
        flash()->faults.mute = {4, 6};
        flash()->faults.wrongAckAddresses = 2;
        rx()->firmware = QByteArrayLiteral("receiver image");
        rx()->outcome = VirtualReceiver::Unreachable;
        rx()->faults.stall = true;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("state.json"));
        QVERIFY(vt.saveStateFile(path));

        // Flash is stored as base64 of what was written, not of the address space.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bound is base64 of the written bytes plus slack: (1000 + 0x18000) * 4 / 3 is 132405,
        // and 20000 is added.
        QVERIFY(f.size() < (1000 + 0x18000) * 4 / 3 + 20000);
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(QByteArray::fromBase64(
                     root.value("flash").toObject().value("externalBase64").toString().toLatin1()),
                 QByteArray(0x18000, '\x24'));

        // A separate transmitter starts from its own state, so the comparisons show what the file
        // alone restores.
        VirtualTransmitter other;
        QString error;
        // On failure the loader's error message is printed with the check.
        QVERIFY2(other.loadStateFile(path, &error), qPrintable(error));
        const VirtualFlash* g = other.module<VirtualFlash>();
        QCOMPARE(g->internalFlash, flash()->internalFlash);
        QCOMPARE(g->internalImageSize, 1000u);
        QCOMPARE(g->externalFlash, flash()->externalFlash);
        QCOMPARE(g->resets, 2);
        QCOMPARE(g->eraseMs, qint64(123));
        QCOMPARE(g->faults.mute, (QList<quint32>{4, 6}));
        QCOMPARE(g->faults.wrongAckAddresses, 2);
        const VirtualReceiver* r = other.module<VirtualReceiver>();
        QCOMPARE(r->firmware, QByteArrayLiteral("receiver image"));
        QCOMPARE(r->outcome, quint32(VirtualReceiver::Unreachable));
        QVERIFY(r->faults.stall);
    }

    // Runs the test once with correct checksums and once with the badCrc16 and badCrc32 faults
    // set.
    void answeredChecksumsAreRecorded_data() {
        QTest::addColumn<bool>("bad");
        QTest::newRow("matching") << false;
        QTest::newRow("deliberately wrong") << true;
    }
    void answeredChecksumsAreRecorded() {
        QFETCH(bool, bad);
        flash()->faults.badCrc16 = bad;
        flash()->faults.badCrc32 = bad;
        // -1 stands for no checksum answered yet.
        QCOMPARE(flash()->lastCrc16, qint64(-1));
        QCOMPARE(flash()->lastCrc32, qint64(-1));
        mode(2);
        QCOMPARE(exchange(0x03, 600), 0x03u);
        // The 256 bytes of 'a' go to internal flash, while the CRC32 below covers 0x100 external
        // bytes that read as 0xFF.
        QCOMPARE(exchange(0x05, 0, 256, 1, 0, QByteArray(256, 'a')), 0x05u);
        QCOMPARE(exchange(0x08), 0x08u);
        const quint32 crc16 = usb->replyArg3;
        QCOMPARE(exchange(0x06, 0x80000, 0x100, 0xFFFFFFFF), 0x06u);
        const quint32 crc32 = usb->replyArg3;
        // What was answered, right or wrong, can be checked from outside in the state file.
        const QJsonObject saved = vt.saveState().value(QStringLiteral("flash")).toObject();
        // The saved lastCrc16 and lastCrc32 equal the answered values in both rows, the wrong ones
        // included.
        QCOMPARE(saved.value(QStringLiteral("lastCrc16")).toDouble(), double(crc16));
        QCOMPARE(saved.value(QStringLiteral("lastCrc32")).toDouble(), double(crc32));
        // Only with the faults off does the answer equal the true CRC32 of 0x100 bytes of 0xFF
        // with the same seed.
        QCOMPARE(crc32 == Crc32::compute(QByteArray(0x100, char(0xFF)), 0xFFFFFFFF), !bad);
        VirtualTransmitter other;
        QString error;
        // Loading the saved object restores the recorded checksums as well.
        QVERIFY2(other.loadState(vt.saveState(), &error), qPrintable(error));
        QCOMPARE(other.module<VirtualFlash>()->lastCrc16, qint64(crc16));
        QCOMPARE(other.module<VirtualFlash>()->lastCrc32, qint64(crc32));
    }

    void loadRejects_data() {
        QTest::addColumn<QByteArray>("json");
        // Each row must make loadState fail with a non-empty error. One row has base64 data longer
        // than an internalCapacity of 2, the other a receiver outcome of 7.
        QTest::newRow("flash larger than its capacity")
            << QByteArray(R"({"flash":{"internalCapacity":2,"internalBase64":"AAAA"}})");
        QTest::newRow("unknown receiver outcome") << QByteArray(R"({"receiverUpdate":{"outcome":7}})");
    }
    void loadRejects() {
        QFETCH(QByteArray, json);
        VirtualTransmitter other;
        QString error;
        QVERIFY(!other.loadState(QJsonDocument::fromJson(json).object(), &error));
        QVERIFY(!error.isEmpty());
    }

    void readmeDocumentsEveryMember() {
        QFile readme(TestSupport::sourceDir() + QStringLiteral("/virtualtx/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        // Adds one raw reply so that rawReplies exists in the saved state and is checked too.
        vt.identity()->rawReplies.insert(0x01, QByteArray(256, '\0'));
        const QJsonObject root = vt.saveState();
        const QStringList documented{"format",      "version",  "usb",           "faults",
                                     "transmitter", "rfModule", "receiver",      "link",
                                     "rawReplies",  "flash",    "receiverUpdate"};
        QStringList missing;
        // Walks the saved object depth first. Top-level keys missing from documented belong to
        // other modules and are skipped along with their children.
        std::function<void(const QJsonObject&, const QString&)> walk = [&](const QJsonObject& o,
                                                                           const QString& at) {
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (at.isEmpty() && !documented.contains(it.key()))
                    continue; // another module's member
                // Documented as `key` or as a path such as `faults.key`.
                const QRegularExpression named(QStringLiteral("`([\\w\\[\\]]+\\.)*%1(\\.[\\w\\[\\]]+)*`")
                                                   .arg(QRegularExpression::escape(it.key())));
                if (!text.contains(named))
                    missing << at + it.key();
                if (it.key() == QLatin1String("rawReplies"))
                    continue; // keys are command codes
                if (it.value().isObject())
                    walk(it.value().toObject(), at + it.key() + QLatin1Char('.'));
                // Objects inside arrays are walked with a path ending in "[].".
                for (const QJsonValue& v : it.value().toArray())
                    if (v.isObject())
                        walk(v.toObject(), at + it.key() + QLatin1String("[]."));
            }
        };
        walk(root, QString());
        // Fails once, listing every missing path joined by commas.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestVirtualFirmware)
#include "tst_virtualfirmware.moc"
