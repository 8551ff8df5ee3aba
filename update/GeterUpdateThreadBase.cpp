#include "update/GeterUpdateThreadBase.h"

#include "data/DataManager.h"
#include "device/GetDeviceInfoThread.h"
#include "device/USBManager.h"
#include "platform/Clock.h"
#include "platform/Deadline.h"

#include <QDebug>
#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <cstring>

namespace {
void sleepMs(qint64 ms) {
    Clock::instance()->sleepMs(ms);
}
} // namespace

GeterUpdateThreadBase::GeterUpdateThreadBase(const QString& fileName, const QString& a, const QString& b,
                                             const QString& version, QObject* parent)
    : QThread(parent), textA(a), textB(b), versionText(version) {
    if (!fileName.isEmpty()) {
        const QString path = DataManager::instance()->fileDirectory + fileName;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            image = file.readAll();
            if (file.error() != QFileDevice::NoError)
                image.clear();
            file.close();
        }
        QFile::remove(path);
    }
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &GeterUpdateThreadBase::onTimeSlot);
    timer->start(ProgressIntervalMs);
}

quint32 GeterUpdateThreadBase::numberFromText(const QString& text) {
    // The texts are columns of the receiver product-ID list: read them as the device query does.
    quint32 v = 0;
    return GetDeviceInfoThread::parseReceiverId(text, &v) ? v : 0;
}

void GeterUpdateThreadBase::splitVersion(const QString& text, int* major, int* minor) {
    const QStringList parts = text.split(QLatin1Char('.'));
    *major = parts.value(0).toInt();
    *minor = parts.value(1).toInt();
}

std::array<unsigned char, 256> GeterUpdateThreadBase::informationBlock(quint32 valueA, quint32 valueB,
                                                                       int major, int minor) {
    std::array<unsigned char, 256> block{};
    qToLittleEndian(valueA, block.data());
    block[4] = static_cast<unsigned char>(minor);
    block[5] = static_cast<unsigned char>(major);
    qToLittleEndian(valueB, block.data() + 12);
    return block;
}

quint8 GeterUpdateThreadBase::checkByte(const unsigned char* data, int length) {
    quint8 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = static_cast<quint8>(sum + data[i]);
    return static_cast<quint8>(~sum);
}

void GeterUpdateThreadBase::onTimeSlot() {
    const int length = image.size();
    if (length == 0 || DataManager::instance()->currentDeviceHollcat != QLatin1String("1"))
        return;
    emit sendProgress(
        static_cast<int>(static_cast<float>(bytesSent.load()) / static_cast<float>(length) * 100.0f));
}

void GeterUpdateThreadBase::failWith(const QString& message) {
    qDebug().noquote() << message << USBManager::getInstance()->block.cmd;
    emit sendError(message);
}

int GeterUpdateThreadBase::sendUnanswered(const unsigned char* data) {
    // Its reply is not examined, so nothing would notice a write that sent
    // nothing: that one is sent again (within a link-mode window).
    USBManager* usb = USBManager::getInstance();
    Deadline window(LinkWindowMs);
    for (;;) {
        const int result = data ? usb->writeCommandData(data) : usb->writeCommand();
        if (result != 0 || window.expired())
            return result;
        sleepMs(10);
    }
}

void GeterUpdateThreadBase::exitUpdate() {
    USBManager* usb = USBManager::getInstance();
    sleepMs(20);
    usb->setCommand(0x72, 1, 2);
    sendUnanswered();
    usb->getCommand();
    qDebug().noquote() << logName() << "onExitUpdate!";
}

GeterUpdateThreadBase::LinkResult GeterUpdateThreadBase::linkModeWindow(bool clearBeforeWrite) {
    USBManager* usb = USBManager::getInstance();
    // A reply left over from an earlier exchange must not count for this window.
    usb->replyCmd = 0;
    Deadline deadline(LinkWindowMs);
    for (;;) {
        qDebug().noquote() << QStringLiteral("开始更新接收机");
        if (usb->replyCmd == 0x6C && usb->replyArg2 == 0xFF && usb->replyArg3 == 1) {
            usb->replyCmd = 0;
            failWith(tr("发射机异常，请检查设备正常再试!"));
            return LinkResult::Refused;
        }
        if (usb->replyCmd == 0x6C && usb->replyArg2 == 6)
            return LinkResult::Ready;
        if (deadline.expired())
            return LinkResult::NoReply;
        if (usb->replyCmd == 0x6C) {
            sleepMs(10); // another mode: this pass sends nothing
            continue;
        }
        if (clearBeforeWrite)
            usb->replyCmd = 0;
        usb->setCommand(0x6C, 0, 6);
        usb->writeCommand();
        usb->getCommand();
    }
}

bool GeterUpdateThreadBase::endLinkMode(LinkResult result, const QString& noReplyMessage) {
    if (result == LinkResult::NoReply)
        failWith(noReplyMessage);
    return result == LinkResult::Ready;
}

void GeterUpdateThreadBase::run() {
    USBManager* usb = USBManager::getInstance();
    bytesSent = 0;
    pollCounter = 0;

    // An image that cannot be read must not run an update that sends no blocks.
    if (image.isEmpty())
        return failWith(tr("更新失败！固件文件不存在、无法读取或为空，请重新下载固件后再试!"));

    emit sendProgress(0);
    if (!enterLinkMode())
        return;

    const quint32 valueA = numberFromText(textA);
    const quint32 valueB = numberFromText(textB);
    int major = 0, minor = 0;
    splitVersion(versionText, &major, &minor);
    const int length = image.size();

    // Start: a missing answer is not an error.
    {
        usb->replyCmd = 0;
        Deadline deadline(LinkWindowMs);
        while (usb->replyCmd != 0x75 && !deadline.expired()) {
            usb->replyCmd = 0;
            usb->setCommand(0x75, static_cast<quint32>(length));
            usb->writeCommand();
            usb->getCommandData();
        }
    }

    // Firmware information; its reply is not examined.
    {
        const std::array<unsigned char, 256> info = informationBlock(valueA, valueB, major, minor);
        usb->replyCmd = 0;
        usb->setCommand(0x70, 1);
        sendUnanswered(info.data());
        usb->getCommand();
        sleepMs(20);
        qDebug().noquote() << QStringLiteral("写入固件信息");
    }

    // Blocks.
    unsigned char block[USBManager::DataSize];
    bytesSent = 0;
    while (bytesSent < length) {
        const int offset = bytesSent;
        const int blockLength = qMin(length - offset, BlockSize);
        std::memset(block, 0, sizeof block);
        std::memcpy(block, image.constData() + offset, static_cast<size_t>(blockLength));
        const quint8 check = checkByte(block, blockLength);
        usb->replyCmd = 0;
        Deadline deadline(BlockWindowMs);
        for (;;) {
            // The acknowledgement names the offset it confirms (never the image
            // length): a late one for the block before confirms nothing.
            if (usb->replyCmd == 0x73 && usb->replyArg1 == 1 && usb->replyArg3 == static_cast<quint32>(offset)) {
                usb->replyCmd = 0;
                bytesSent = offset + blockLength;
                qDebug().noquote() << QStringLiteral("写入固件信息中") << bytesSent.load() << length;
                break;
            }
            if (deadline.expired())
                return failWith(tr("更新失败！请重试！失败原因：未接收到数据返回!"));
            if (usb->replyCmd == 0x73 && usb->replyArg3 != static_cast<quint32>(offset)) {
                // A late answer to the block before (its repeat was still on
                // the way): read on without sending this block once more.
                usb->replyCmd = 0;
                usb->getCommand();
                continue;
            }
            if (usb->replyCmd == 0x73) {
                sleepMs(10); // answered without confirming: wait, do not send again
                continue;
            }
            usb->setCommand(0x73, 1, check, static_cast<quint32>(offset), static_cast<quint32>(blockLength));
            usb->writeCommandData(block);
            usb->getCommand();
        }
    }

    // Transfer finished.
    sleepMs(20);
    qDebug().noquote() << QStringLiteral("写入固件信息完成");
    usb->setCommand(0x72, 1, 1);
    sendUnanswered();
    sleepMs(20);
    usb->getCommand();

    // Status polls until the receiver reports its outcome.
    for (;;) {
        usb->setCommand(0x74);
        usb->writeCommand();
        usb->getCommand();
        if (usb->replyCmd == 0x74 && usb->replyArg1 == 0) {
            usb->replyCmd = 0;
            const quint32 state = usb->replyArg2;
            const quint32 progress = usb->replyArg3;
            qDebug() << "the 116:" << state << progress;
            if (state == 3) {
                qDebug() << "process :" << QStringLiteral("升级chenggong!");
                exitUpdate();
                emit sendProgress(100);
                emit sendCusse(tr("更新成功"));
                return;
            }
            if (state == 4) {
                exitUpdate();
                emit sendError(tr("升级失败!"));
                return;
            }
            ++pollCounter;
            if (state == 5 || pollCounter > PollLimit) {
                qDebug() << "process :" << QStringLiteral("升级超时，请检查RF/RX设备正常再试!");
                // The exit command goes out before the final signal, as in the other
                // branches: the page answers that signal with its own exchange.
                exitUpdate();
                emit sendError(tr("请让接收机进入强制更新状态再试!"));
                return;
            }
            if (progress != 0) {
                qDebug() << "process :" << QStringLiteral("%1%").arg(progress);
                emit sendProgress(static_cast<int>(progress));
                pollCounter = 0;
            }
        } else if (usb->replyCmd == 0x74) {
            // The transmitter reports a fault instead of the receiver's state.
            return failWith(tr("更新失败！请重试！失败原因：接收机状态返回异常!"));
        } else {
            ++pollCounter;
            if (pollCounter > PollLimit) {
                emit sendError(QString());
                return;
            }
        }
    }
}
