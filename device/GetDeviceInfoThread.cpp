/*
 * Runs a fixed sequence of six request/reply exchanges with the transmitter through the USBManager
 * singleton on its own thread, and turns the reply bytes into display texts in DataManager. Each
 * step clears replyCmd, then polls until the expected reply command shows up or its own deadline
 * expires. Every field is first reset to "---" or emptied, so a failed run leaves nothing from an
 * earlier device. A timeout at any step calls fail, which sends the end command and emits
 * sendError. A refused receiver access, or the whole sequence, ends in sendCusse.
 */
#include "device/GetDeviceInfoThread.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "platform/Clock.h"
#include "platform/Deadline.h"

#include <QDebug>
#include <QtEndian>

namespace {
// True only when all n bytes are 0xFF, the pattern read as "no value"; n of 0 gives true.
bool allFF(const uchar* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != 0xFF)
            return false;
    return true;
}

void pause10() {
    Clock::instance()->sleepMs(10);
}
} // namespace

GetDeviceInfoThread::GetDeviceInfoThread(bool end, QObject* parent) : QThread(parent), sendEnd(end) {}

QString GetDeviceInfoThread::dottedPair(int first, int second) {
    return QStringLiteral("%1.%2").arg(first).arg(second);
}

// The sums are int, so they do not wrap: bytes 01 02 03 04 give "7.3", and bytes FF FF 00 01 give
// "1.510".
QString GetDeviceInfoThread::byteSumVersion(const uchar* g) {
    if (allFF(g, 4))
        return QStringLiteral("---");
    return dottedPair(g[2] + g[3], g[0] + g[1]);
}

QString GetDeviceInfoThread::productIdText(const uchar* b) {
    return QStringLiteral("0x%1").arg(qFromLittleEndian<quint32>(b), 8, 16, QLatin1Char('0'));
}

// Example: "0x8E00" gives 36352, and "36352" gives the same. Empty text, or a value wider than 32
// bits, returns false and leaves *value untouched.
bool GetDeviceInfoThread::parseReceiverId(const QString& text, quint32* value) {
    bool ok = false;
    qulonglong v = 0;
    if (text.contains(QLatin1String("0x")) || text.contains(QLatin1String("0X")))
        v = text.mid(2).toULongLong(&ok, 16);
    else
        v = text.toULongLong(&ok, 10);
    // A text that is not a number matches nothing (rather than product id 0).
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *value = static_cast<quint32>(v);
    return true;
}

// Sends command 0x72 with arguments 1 and 2 and takes its reply. It does nothing when the thread
// was built with sendEnd false.
void GetDeviceInfoThread::endLink() {
    if (!sendEnd)
        return;
    USBManager* usb = USBManager::getInstance();
    usb->setCommand(0x72, 1, 2);
    usb->writeCommand();
    usb->getCommand();
}

// pendingCmd is only logged. It names the step whose reply never came.
void GetDeviceInfoThread::fail(quint32 pendingCmd) {
    qDebug().noquote() << QStringLiteral("未接收到遥控器返回数据，等待超时!") << pendingCmd;
    endLink();
    emit sendError(QString());
}

void GetDeviceInfoThread::run() {
    USBManager* usb = USBManager::getInstance();
    DataManager* dm = DataManager::instance();
    // d points into the buffer that getCommandData/getCommand fill. Each step reads it only after
    // its loop has seen the expected reply.
    const uchar* d = usb->replyData.data();

    emit sendProgress(0);
    dm->txHardwareVersion = QStringLiteral("---");
    dm->txUid = QStringLiteral("---");
    dm->txFirmwareVersion = QStringLiteral("---");
    dm->rfModuleName = QStringLiteral("---");
    dm->rfFirmwareVersion = QStringLiteral("---");
    dm->rfLibraryVersion = QStringLiteral("---");
    dm->txRadioId = QStringLiteral("---");
    dm->rfHardwareVersion = QStringLiteral("---");
    dm->rxModelName.clear();
    dm->rxHardwareVersion.clear();
    dm->rxFirmwareVersion.clear();
    dm->rxRadioId.clear();

    // Each loop tests the reply before it sends, and once more after the last
    // receive, so a reply that arrives late still completes its step.
    // Step 1: transmitter versions.
    {
        // Cleared so that a leftover reply cannot satisfy this step's loop at once.
        usb->replyCmd = 0;
        Deadline deadline(StepDeadlineMs);
        while (usb->replyCmd != 0x01) {
            if (deadline.expired())
                return fail(0x01);
            usb->setCommand(0x01);
            usb->writeCommand();
            usb->getCommandData();
            pause10();
        }
        usb->replyCmd = 0;
        // d[0]=1, d[2]=2 give "2.1". Firmware d[40]=3, d[43]=2, d[46]=1 gives "1.2.3", and it is
        // "---" only when all three bytes are 0xFF.
        dm->txHardwareVersion = allFF(d, 4) ? QStringLiteral("---") : dottedPair(d[2], d[0]);
        dm->txFirmwareVersion = (d[40] == 0xFF && d[43] == 0xFF && d[46] == 0xFF)
                                    ? QStringLiteral("---")
                                    : QStringLiteral("%1.%2.%3").arg(d[46]).arg(d[43]).arg(d[40]);
    }

    // Step 2: unique id.
    emit sendProgress(15);
    {
        usb->replyCmd = 0;
        Deadline deadline(StepDeadlineMs);
        while (usb->replyCmd != 0x6F) {
            if (deadline.expired())
                return fail(0x6F);
            usb->setCommand(0x6F);
            usb->writeCommand();
            usb->getCommandData();
            pause10();
        }
        usb->replyCmd = 0;
        if (allFF(d, 96)) {
            dm->txUid = QStringLiteral("---");
        } else {
            // Up to 96 bytes, stopping at the first zero byte; bytes are decoded with the local
            // 8-bit codec.
            int len = 0;
            while (len < 96 && d[len] != 0)
                ++len;
            dm->txUid = QString::fromLocal8Bit(reinterpret_cast<const char*>(d), len);
        }
    }

    // Step 3: receiver access mode.
    emit sendProgress(20);
    {
        usb->replyCmd = 0;
        Deadline deadline(StepDeadlineMs);
        bool accepted = false;
        // Sends again only while no 0x6C reply has come. A 0x6C with other arguments just waits
        // out the deadline.
        for (;;) {
            // Here the run ends with success while the receiver fields are still empty.
            if (usb->replyCmd == 0x6C && usb->replyArg2 == 0xFF && usb->replyArg3 == 1) {
                // Receiver access refused: a query with transmitter data only.
                endLink();
                emit sendCusse(QString());
                return;
            }
            if (usb->replyCmd == 0x6C && usb->replyArg2 == 6) {
                accepted = true;
                break;
            }
            if (deadline.expired())
                break;
            if (usb->replyCmd != 0x6C) {
                usb->setCommand(0x6C, 0, 6);
                usb->writeCommand();
                usb->getCommand();
            }
            pause10();
        }
        // Emitted before the failure check, so a failed step also reports 41.
        emit sendProgress(41);
        if (!accepted)
            return fail(0x6C);
    }

    // Step 4: RF module.
    {
        usb->replyCmd = 0;
        Deadline deadline(StepDeadlineMs);
        while (usb->replyCmd != 0x71) {
            if (deadline.expired())
                return fail(0x71);
            usb->setCommand(0x71);
            usb->writeCommand();
            usb->getCommandData();
            pause10();
        }
        usb->replyCmd = 0;
        // Four-byte groups at offsets 4, 8 and 16. The radio id at offset 12 is little-endian,
        // shown in decimal.
        dm->rfFirmwareVersion = byteSumVersion(d + 4);
        dm->rfLibraryVersion = byteSumVersion(d + 8);
        dm->txRadioId =
            allFF(d + 12, 4) ? QStringLiteral("---") : QString::number(qFromLittleEndian<quint32>(d + 12));
        dm->rfHardwareVersion = byteSumVersion(d + 16);
        const QString pidText = productIdText(d);
        // The first row of type "3" whose second column matches is taken. Without one, the name
        // stays "---".
        for (const QStringList& row : dm->transmitterIdList) {
            if (row.value(6) == QLatin1String("3") && row.value(1) == pidText) {
                dm->rfModuleName = row.value(0);
                break;
            }
        }
    }

    // Step 5: is a receiver powered and linked?
    emit sendProgress(50);
    dm->rxModelName.clear();
    {
        usb->replyCmd = 0;
        Deadline deadline(StepDeadlineMs);
        bool found = false;
        for (;;) {
            // Only bit 0 of replyArg2 counts as a linked receiver.
            if (usb->replyCmd == 0x6D && (usb->replyArg2 & 1u)) {
                qDebug() << "find geter";
                found = true;
                break;
            }
            if (deadline.expired())
                break;
            // A 0x6D reply without the bit is cleared, so the next pass sends the request again
            // without a pause.
            if (usb->replyCmd == 0x6D) {
                usb->replyCmd = 0; // no receiver yet: ask again on the next pass
                continue;
            }
            usb->setCommand(0x6D);
            usb->writeCommand();
            usb->getCommand();
            pause10();
        }
        qDebug() << "startTime.msecsTo(QTime::currentTime()) :" << deadline.elapsed();
        if (!found)
            return fail(0x6D);
    }

    // Step 6: receiver identity.
    emit sendProgress(70);
    {
        usb->replyCmd = 0;
        Deadline deadline(StepDeadlineMs);
        bool accepted = false;
        // This loop pauses only after a 0x70 reply with nonzero replyArg1. Right after a send it
        // loops without pausing.
        for (;;) {
            if (usb->replyCmd == 0x70 && usb->replyArg1 == 0) {
                accepted = true;
                break;
            }
            if (deadline.expired())
                break;
            if (usb->replyCmd == 0x70) {
                // Answered, but not with the identity: wait, do not ask again.
                pause10();
                continue;
            }
            usb->setCommand(0x70);
            usb->writeCommand();
            usb->getCommandData();
        }
        if (!accepted)
            return fail(0x70);
        usb->replyCmd = 0;
        // Product id comes from bytes 0–3 and radio id from bytes 8–11, both little-endian.
        const quint32 productId = qFromLittleEndian<quint32>(d);
        const quint32 radioId = qFromLittleEndian<quint32>(d + 8);
        // Every matching row overwrites the receiver fields, so the last match wins. If no row
        // matches, they stay empty.
        for (const QStringList& row : dm->receiverIdList) {
            quint32 id = 0;
            if (!parseReceiverId(row.value(1), &id) || id != productId)
                continue;
            dm->rxModelName = row.value(0);
            dm->rxRadioId = allFF(d + 8, 4) ? QStringLiteral("---") : QString::number(radioId);
            dm->rxHardwareVersion = allFF(d + 16, 4) ? QStringLiteral("---") : dottedPair(d[17], d[16]);
            // Without a break, the last entry with the same name supplies the three lists.
            for (const IndirectDeviceEntry& e : dm->indirectDevices) {
                if (e.name == dm->rxModelName) {
                    dm->rxFirmwareList = e.bin;
                    dm->rxDownloadList = e.down;
                    dm->rxHelpList = e.help;
                }
            }
            // Minor byte first: d[4]=5, d[5]=1 give "1.5".
            dm->rxFirmwareVersion = QStringLiteral("%1.%2").arg(d[5]).arg(d[4]);
        }
    }

    endLink();
    emit sendProgress(100);
    emit sendCusse(QString());
    qDebug() << "GetDeviceInfoThread OK!";
}
