#include "model/InputThread.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/ModelFile.h"
#include "model/ModelLink.h"
#include "platform/Clock.h"
#include "platform/Deadline.h"

#include <QDebug>
#include <QtEndian>

namespace {
constexpr qint64 StepMs = 500;
constexpr int ChunkSize = 256;
constexpr int SystemDataMinimumModels = 20;
} // namespace

void InputThread::run() {
    USBManager* usb = USBManager::getInstance();
    DataManager* dm = DataManager::instance();
    const QString disconnected = tr("USB线已断开，请检查连接");

    // Every model to be written must lie wholly inside the file's model data,
    // checked before any traffic so that a bad file never leaves the
    // transmitter half overwritten.
    const QList<int> targets = dm->importTargets;
    {
        const qint64 modelLength = dm->importModelLength;
        for (int k = 0; k < targets.size(); ++k) {
            if (targets.at(k) < 0)
                continue;
            if (modelLength <= 0 || qint64(k + 1) * modelLength > dm->importModelData.size()) {
                qDebug() << "加载模型文件失败:读取文件失败!" << "model outside the file" << k;
                emit sendError(tr("加载模型文件失败:读取文件失败!"));
                return;
            }
        }
    }

    usb->closeDevice();
    usb->openDevice();
    usb->replyCmd = 0;

    ModelLink::holdMode(4, Deadline(StepMs));

    QByteArray header(4, '\0');
    qToLittleEndian(quint32(dm->importModelLength), reinterpret_cast<uchar*>(header.data()));
    Deadline headerStep(StepMs);
    while (!headerStep.expired()) {
        if (usb->replyCmd == 0x64)
            break;
        usb->replyCmd = 0;
        ModelLink::sendData(header, 0x64, 1, dm->importLayoutA, dm->importProductId, dm->importLayoutB);
        usb->getCommand();
    }
    if (headerStep.expired()) {
        qDebug() << "未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
        emit sendError(tr("未接收到遥控器返回数据，等待超时!"));
        return;
    }

    int count = 0;
    for (int t : targets)
        if (t >= 0)
            ++count;

    // Writes bytes into a region chunk by chunk; false when a chunk is not confirmed.
    auto writeRegion = [&](quint32 region, const QByteArray& bytes, bool blocking) {
        int offset = 0;
        while (offset < bytes.size()) {
            const int chunk = qMin(bytes.size() - offset, ChunkSize);
            usb->replyCmd = 0;
            Deadline window(StepMs);
            bool confirmed = false;
            while (!window.expired()) {
                // Region and offset both: a late confirmation of the system data's
                // chunk at the same offset must not confirm a model's chunk.
                if (usb->replyCmd == 0x69 && usb->replyArg1 == 1 && usb->replyArg2 == region &&
                    usb->replyArg3 == quint32(offset)) {
                    offset += chunk;
                    usb->replyCmd = 0;
                    confirmed = true;
                    break;
                }
                if (usb->replyCmd == 0x69) {
                    usb->replyCmd = 0;
                    continue;
                }
                usb->replyCmd = 0;
                if (ModelLink::sendData(bytes.mid(offset, chunk), 0x69, 1, region, quint32(offset),
                                        quint32(chunk)) == 0) {
                    // Nothing was sent, so no answer can come: send again
                    // instead of waiting out the window for it.
                    Clock::instance()->sleepMs(ModelLink::DeadLinkPauseMs);
                    continue;
                }
                if (blocking)
                    usb->getCommandBlocking(int(qMax<qint64>(1, window.remaining())));
                else
                    usb->getCommandData();
            }
            if (!confirmed) {
                qDebug() << "USB线已断开，请检查连接" << usb->block.cmd;
                emit sendError(disconnected);
                return false;
            }
        }
        return true;
    };

    if (!dm->importSystemData.isEmpty() && count >= SystemDataMinimumModels && dm->importSameDevice) {
        qDebug() << "写入系统配置文件数据!";
        if (!writeRegion(1, dm->importSystemData, false))
            return;
    }

    qDebug() << "写入模型!";
    const QByteArray modelData = dm->importModelData;
    const qint64 modelLength = dm->importModelLength;
    const QStringList names = dm->importNames;
    int done = 0;
    for (int k = 0; k < targets.size(); ++k) {
        const int t = targets.at(k);
        if (t < 0)
            continue;
        qDebug() << "the model name:  orgin:" << names.value(k) << k;
        const qint64 start = qint64(k) * modelLength;
        if (!writeRegion(quint32(t) + 2, modelData.mid(int(start), int(modelLength)), true))
            return;
        // The name's reply is not examined, so a write that sent nothing is sent again.
        const QByteArray nameField = ModelFile::nameField(ModelFile::nameBytes(names.value(k)));
        Deadline nameStep(StepMs);
        while (ModelLink::sendData(nameField, 0x6A, 1, quint32(t), ModelFile::NameSize) == 0 && !nameStep.expired())
            Clock::instance()->sleepMs(ModelLink::DeadLinkPauseMs);
        usb->getCommand();
        ++done;
        emit sendProgress(int(float(done) / float(count) * 100.0f - 5.0f));
    }

    emit sendProgress(95);
    usb->replyCmd = 0;
    Deadline store(StepMs);
    // The store step waits without sending, so a write that sent nothing is sent again.
    while (ModelLink::send(0x6B) == 0 && !store.expired())
        Clock::instance()->sleepMs(ModelLink::DeadLinkPauseMs);
    usb->getCommand();
    bool stored = false;
    while (!store.expired()) {
        if (usb->replyCmd == 0x6B && usb->replyArg2 == 0) {
            stored = true;
            break;
        }
        if (usb->replyCmd == 0x6B && usb->replyArg2 == 1) {
            usb->replyCmd = 0;
            ModelLink::send(0x6B);
            usb->getCommand();
            continue;
        }
        // Waiting without sending; a late answer is still picked up.
        usb->replyCmd = 0;
        usb->getCommand();
        if (!usb->isOpen)
            Clock::instance()->sleepMs(ModelLink::DeadLinkPauseMs);
    }
    if (!stored) {
        qDebug() << "导入失败!" << usb->block.cmd;
        emit sendError(tr("导入失败!"));
        return;
    }
    emit sendCusse(tr("导入成功"));
    emit sendProgress(100);
}
