/*
 * Reads the internal image and an optional external flash image when constructed and deletes their
 * files, then, on the worker thread, takes the transmitter through update mode, internal erase,
 * internal blocks, CRC-16, external sector erase, external blocks, CRC-32 and reset. Most steps
 * poll USBManager's shared reply fields (replyCmd, replyArg1, replyArg3) and clear replyCmd before
 * waiting, so a reply from an earlier step cannot end a later one. Acknowledged blocks add to
 * sentBytes, which a timer slot turns into progress in the constructing thread. The first failing
 * step reports one sendError and returns, so no later step runs.
 */
#include "update/SendorUpdateThread.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "platform/Clock.h"
#include "platform/Deadline.h"
#include "update/Crc16.h"
#include "update/Crc32.h"

#include <QDebug>
#include <QFile>
#include <QTimer>

#include <cstring>

namespace {
void sleepMs(qint64 ms) {
    Clock::instance()->sleepMs(ms);
}

int remainingMs(const Deadline& d) {
    return static_cast<int>(d.remaining());
}
} // namespace

SendorUpdateThread::SendorUpdateThread(const QString& internalFileName, const QString& externalFileName,
                                       QObject* parent)
    : QThread(parent) {
    const QString dir = DataManager::instance()->fileDirectory;
    if (!internalFileName.isEmpty()) {
        const QString path = dir + internalFileName;
        // The internal file is read with settle set, so consume waits 300 ms before closing it.
        // The file is then deleted whether or not it could be read, and only a failed delete of a
        // file that still exists is logged.
        internalReadable = consume(path, InternalBufferSize, true, &internalImage, &internalTooLarge);
        if (QFile::exists(path) && !QFile::remove(path))
            qDebug().noquote() << "QFile::remove failed " << path;
    }
    // Lets run() tell an absent external image, which is allowed, from a named one that could not
    // be read, which is refused.
    externalNamed = !externalFileName.isEmpty();
    if (externalNamed) {
        const QString path = dir + externalFileName;
        externalReadable = consume(path, ExternalBufferSize, false, &externalImage, &externalTooLarge);
        QFile::remove(path);
    }
    // Oversized or unreadable files add nothing here because consume leaves their image empty. For
    // example, a 600-byte internal image with no external image gives totalBytes 600.
    totalBytes = internalImage.size() + externalImage.size();
    // The timer is a child of this object and runs in the constructing thread, so onTimeSlot reads
    // the atomic counters there while run() updates them on the worker thread.
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &SendorUpdateThread::onTimeSlot);
    timer->start(ProgressIntervalMs);
}

bool SendorUpdateThread::consume(const QString& path, int maxSize, bool settle, QByteArray* image,
                                 qint64* tooLarge) {
    // Cleared first, so every false or oversized return leaves the caller an empty image.
    image->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = true;
    // *tooLarge is written only in this branch; otherwise it keeps the caller's value, which is
    // zero for the members.
    if (file.size() > maxSize) {
        // Never reaches the device; not worth holding in memory either.
        *tooLarge = file.size();
    } else {
        *image = file.readAll();
        // A partial read is not kept: any file error empties the image and makes the result false.
        ok = file.error() == QFileDevice::NoError;
        if (!ok)
            image->clear();
    }
    if (settle)
        sleepMs(300);
    file.close();
    return ok;
}

// Example: 128 of 256 bytes gives 50. 256 of 256 gives exactly 100.0, which is reported as 99 so
// that only run() ever shows 100. A total of 0 gives -1, and onTimeSlot then emits nothing.
int SendorUpdateThread::progressPercent(int sent, int total) {
    if (total <= 0)
        return -1;
    const float percent = static_cast<float>(sent) / static_cast<float>(total) * 100.0f;
    if (percent == 100.0f)
        return 99;
    return static_cast<int>(percent);
}

void SendorUpdateThread::onTimeSlot() {
    const int percent = progressPercent(sentBytes.load(), totalBytes.load());
    if (percent >= 0)
        emit sendProgress(percent);
}

void SendorUpdateThread::failWith(const QString& message) {
    qDebug().noquote() << message << USBManager::getInstance()->block.cmd;
    emit sendError(message);
}

void SendorUpdateThread::sendAndAwait(const unsigned char* data, const Deadline& deadline) {
    USBManager* usb = USBManager::getInstance();
    const int sent = data ? usb->writeCommandData(data) : usb->writeCommand();
    if (sent == 0) {
        // No wait follows a write that sent nothing, because no answer can come; the caller's loop
        // checks its deadline and sends again.
        sleepMs(10); // nothing went out, so no answer can come: the next pass sends again
        return;
    }
    usb->getCommandBlocking(remainingMs(deadline));
}

// Example: 600 bytes at ExternalBase go as 256 bytes at 0x80000, 256 at 0x80100 and 88 at 0x80200.
// A chunk counts as written only when a command-5 reply carries its own address in replyArg1. Each
// chunk gets a fresh deadline of 10000.
bool SendorUpdateThread::writeBlocks(const QByteArray& image, quint32 firstAddress, quint32 target,
                                     const QString& failure) {
    USBManager* usb = USBManager::getInstance();
    unsigned char block[USBManager::DataSize];
    const int size = image.size();
    for (int offset = 0; offset < size;) {
        const int length = qMin(BlockSize, size - offset);
        const quint32 address = firstAddress + static_cast<quint32>(offset);
        // Zeroing first pads the short last chunk to DataSize, while the command still states the
        // real length.
        std::memset(block, 0, sizeof block);
        std::memcpy(block, image.constData() + offset, static_cast<size_t>(length));
        usb->replyCmd = 0;
        Deadline deadline(10000);
        for (;;) {
            if (usb->replyCmd == 5 && usb->replyArg1 == address)
                break;
            if (usb->replyCmd == 5)
                usb->replyCmd = 0; // another block's acknowledgement: send this one again
            if (deadline.expired()) {
                failWith(failure);
                return false;
            }
            usb->setCommand(5, address, static_cast<quint32>(length), target, 0);
            sendAndAwait(block, deadline);
        }
        usb->replyCmd = 0;
        offset += length;
        // Bytes are counted only after acknowledgement, so the timer's percentage can trail the
        // device but never run ahead of it.
        sentBytes += length;
    }
    return true;
}

void SendorUpdateThread::run() {
    USBManager* usb = USBManager::getInstance();
    sentBytes = 0;

    // Images that cannot be written are refused before any command is sent.
    if (internalTooLarge > 0)
        return failWith(tr("更新失败！内部固件文件过大（%1 字节），最大为 %2 字节!")
                            .arg(internalTooLarge)
                            .arg(InternalBufferSize));
    if (!internalReadable || internalImage.isEmpty())
        return failWith(tr("更新失败！固件文件不存在、无法读取或为空，请重新下载固件后再试!"));
    if (externalTooLarge > 0)
        return failWith(tr("更新失败！外部flash固件文件过大（%1 字节），最大为 %2 字节!")
                            .arg(externalTooLarge)
                            .arg(ExternalBufferSize));
    // A named external file that reads as empty passes, since only readability is checked. Steps 5
    // and 6 then do nothing, and step 7 checks zero bytes.
    if (externalNamed && !externalReadable)
        return failWith(tr("更新失败！外部flash固件文件不存在或无法读取，请重新下载固件后再试!"));

    // Step 1: update mode. Any 0x6C reply will do.
    {
        usb->replyCmd = 0;
        Deadline deadline(2000);
        // Each pass clears replyCmd, sends 0x6C with UpdateLinkMode and reads once. Any reply
        // carrying 0x6C ends the step, whatever its arguments.
        while (usb->replyCmd != 0x6C) {
            if (deadline.expired()) {
                qDebug().noquote()
                    << QStringLiteral("进入固件更新模式失败！未接收到遥控器的数据返回！请重新进行更新操作")
                    << usb->block.cmd;
                emit sendError(tr("进入固件更新模式失败！未接收到遥控器的数据返回！请重新进行更新操作!"));
                return;
            }
            usb->replyCmd = 0;
            usb->setCommand(0x6C, 0, UpdateLinkMode);
            usb->writeCommand();
            usb->getCommand();
        }
    }

    // Step 2: erase the internal area; the command is repeated every 5 s until answered.
    {
        qDebug().noquote() << QStringLiteral("开始擦除内部固件");
        sleepMs(35);
        Deadline deadline(30000);
        // replyCmd still holds 0x6C from step 1, so the loop is entered. The erase command carries
        // the internal image size, and each reply is read 5000 ms after the send.
        while (usb->replyCmd != 3) {
            usb->setCommand(3, static_cast<quint32>(internalImage.size()));
            usb->writeCommand();
            sleepMs(5000);
            usb->getCommand();
            if (usb->replyCmd == 3)
                break;
            if (deadline.expired())
                return failWith(tr("清除固件失败，请重新进行更新操作!"));
            sleepMs(35);
        }
        usb->replyCmd = 0;
        qDebug().noquote() << QStringLiteral("擦除内部固件完成");
        sleepMs(10);
    }

    // Step 3: internal image.
    if (!writeBlocks(internalImage, 0, 1, tr("更新失败！请重试！失败原因：未接收到固件数据返回!")))
        return;
    sleepMs(10);
    qDebug().noquote() << QStringLiteral("写入固件信息完成");

    // Step 4: CRC-16 of the internal image. Replies are re-asked until they
    // match; a reply that never matches ends as a CRC error, silence as a time-out.
    {
        // answered records that some command-8 reply arrived. At the deadline this separates a CRC
        // mismatch from silence.
        const quint16 crc = Crc16::firmwareImage(internalImage);
        qDebug().noquote() << QStringLiteral("CRC校验") << crc;
        sleepMs(10);
        usb->replyCmd = 0;
        bool answered = false;
        Deadline deadline(10000);
        for (;;) {
            if (usb->replyCmd == 8) {
                answered = true;
                if (usb->replyArg3 == crc)
                    break;
            }
            if (deadline.expired()) {
                if (answered) {
                    qDebug().noquote() << QStringLiteral("CRC校验错误") << usb->replyArg3 << crc;
                    emit sendError(tr("更新失败！请重试！失败原因：CRC校验错误!"));
                } else {
                    failWith(tr("更新失败！请重试！失败原因：未接收到CRC校验数据返回!"));
                }
                return;
            }
            usb->setCommand(8);
            sendAndAwait(nullptr, deadline);
        }
        qDebug().noquote() << QStringLiteral("校验成功");
    }

    // Step 5: erase the external sectors the image covers.
    qDebug().noquote() << QStringLiteral("开始擦除外部flash");
    // One erase per SectorSize span the image reaches. For example, 0x18000 bytes give commands at
    // 0x80000 and 0x90000. The command carries only the address and 2; length serves only to
    // advance the offset.
    for (int offset = 0; offset < externalImage.size();) {
        const int length = qMin(SectorSize, externalImage.size() - offset);
        const quint32 address = ExternalBase + static_cast<quint32>(offset);
        usb->replyCmd = 0;
        Deadline deadline(10000);
        while (usb->replyCmd != 4) {
            if (deadline.expired())
                return failWith(tr("更新失败！请重试！失败原因：未接收到擦除外部flash数据返回!"));
            usb->setCommand(4, address, 2);
            sendAndAwait(nullptr, deadline);
        }
        offset += length;
    }

    // Step 6: external image.
    sleepMs(10);
    qDebug().noquote() << QStringLiteral("开始写入外部flash");
    if (!writeBlocks(externalImage, ExternalBase, 2,
                     tr("更新失败！请重试！失败原因：未接收到写入外部flash数据返回!")))
        return;

    // Step 7: CRC-32 of the external flash range (over zero bytes when there is no external image).
    {
        sleepMs(10);
        // Unlike step 4, this step waits a fixed 2000 ms after each send and reads with
        // getCommandData. The command gives the device the range start, the range length and the
        // seed.
        const quint32 crc = Crc32::compute(externalImage);
        qDebug().noquote() << QStringLiteral("CRC32校验");
        usb->replyCmd = 0;
        bool answered = false;
        Deadline deadline(20000);
        for (;;) {
            if (usb->replyCmd == 6) {
                answered = true;
                if (usb->replyArg3 == crc)
                    break;
            }
            if (deadline.expired()) {
                if (answered) {
                    qDebug().noquote() << "CRC32: " << crc;
                    emit sendError(tr("更新失败! 请重试! 失败原因：CRC32校验错误!"));
                } else {
                    failWith(tr("更新失败！请重试！失败原因：未接收到CRC32校验数据返回!"));
                }
                return;
            }
            usb->setCommand(6, ExternalBase, static_cast<quint32>(externalImage.size()), Crc32::DefaultSeed,
                            0);
            usb->writeCommand();
            sleepMs(2000);
            usb->getCommandData();
        }
        qDebug().noquote() << "CRC32: " << crc;
        qDebug().noquote() << QStringLiteral("校验成功");
    }

    // Step 8: reset; no reply is read, the transmitter restarts.
    {
        usb->replyCmd = 0;
        Deadline deadline(5000);
        // Repeats the reset write every 1000 ms until one goes out or the deadline passes. Either
        // way, the success signals follow.
        for (;;) {
            usb->setCommand(7);
            const int written = usb->writeCommand();
            if (written != 0) {
                qDebug().noquote() << QStringLiteral("复位成功");
                break;
            }
            if (deadline.expired())
                break;
            sleepMs(1000);
        }
    }
    // This is the only place that emits sendCusse and progress 100, reached only after every
    // checked step has passed.
    emit sendCusse(tr("更新成功"));
    emit sendProgress(100);
    qDebug().noquote() << QStringLiteral("更新完成");
    quit();
}
