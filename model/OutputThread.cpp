/*
 * Exports the models in DataManager::exportList from the transmitter into a model file at m_path,
 * on the worker thread. It checks the transmitter state, enters link mode 3, reads the layout
 * reply (0x64), collects each model's name length, then reads the system region and each model's
 * region in 256-byte chunks. Every wait goes through the USBManager singleton's reply fields and
 * clears replyCmd before sending. Each failure emits sendError and ends the run. On success, the
 * file is written through ModelFile and reported with sendCusse.
 */
#include "model/OutputThread.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/ModelFile.h"
#include "model/ModelLink.h"
#include "platform/Clock.h"
#include "platform/Deadline.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>

namespace {
constexpr qint64 StepMs = 500;
constexpr qint64 ChunkMs = 1000;
constexpr qint64 RequestPauseMs = 10;
constexpr quint32 ChunkSize = 256;
// A reply whose first 21 data bytes are all 0xFF is treated as corrupt.
constexpr int CorruptPrefix = 21;

bool corruptReply(const USBManager* usb) {
    return std::all_of(usb->replyData.begin(), usb->replyData.begin() + CorruptPrefix,
                       [](unsigned char b) { return b == 0xFF; });
}
} // namespace

void OutputThread::run() {
    USBManager* usb = USBManager::getInstance();
    DataManager* dm = DataManager::instance();
    const QString disconnected = tr("USB线已断开，请检查连接");
    const QString writeFailed = tr("数据意外错误，请重新导出!");

    emit sendProgress(0);
    usb->replyCmd = 0;

    // The list is copied so that the run works on one fixed list.
    const QList<ModelListEntry> exportList = dm->exportList;
    if (exportList.size() > ModelFile::MaxModels) { // the index has room for 100 records
        qDebug() << "写入文件失败" << exportList.size();
        emit sendError(writeFailed);
        return;
    }

    Deadline state(StepMs);
    const ModelLink::StateReply stateReply = ModelLink::askState(state);
    if (stateReply == ModelLink::StateReply::ReceiverOn) {
        qDebug() << "请关闭接收机再操作!";
        emit sendError(tr("请关闭接收机再操作!"));
        return;
    }
    // The 0x6D reply is cleared so that the mode loop does not start from it.
    if (stateReply == ModelLink::StateReply::Answered)
        usb->replyCmd = 0;
    // This also catches StateReply::None, because its window has run out.
    if (state.expired()) {
        qDebug() << "未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
        emit sendError(tr("未接收到遥控器返回数据，等待超时!"));
        return;
    }

    Deadline mode(StepMs);
    ModelLink::enterMode(3, mode);
    if (mode.expired()) {
        const QString text = tr("刷新失败！未进入模型导出模式！未接收到遥控器返回数据，等待超时!");
        qDebug() << "刷新失败！未进入模型导出模式！未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
        emit sendError(text);
        return;
    }

    ModelFile file;
    Deadline layout(StepMs);
    ModelLink::request(0x64, layout);
    if (layout.expired()) {
        qDebug() << "模型导出超时!";
        emit sendError(disconnected);
        return;
    }
    const uchar* d = usb->replyData.data();
    // The layout reply gives the model count at byte 12, the system length at 8, the model length
    // at 16 and layoutC at 0.
    const int modelCount = d[12];
    const quint32 systemLength = qFromLittleEndian<quint32>(d + 8);
    const quint32 modelLength = qFromLittleEndian<quint32>(d + 16);
    file.productId = dm->currentDeviceProductId;
    file.layoutA = usb->replyArg2;
    file.layoutB = usb->replyArg4;
    file.layoutC = qFromLittleEndian<quint32>(d);
    // System data is exported only when the exported count equals the transmitter's model count.
    // For example, 5 models with all 5 ticked include it.
    const bool withSystem = exportList.size() == modelCount;
    // The content is assembled in memory: refuse lengths no file can hold.
    const qint64 contentSize = qint64(exportList.size()) * modelLength + (withSystem ? systemLength : 0) +
                               ModelFile::IndexSize;
    if (contentSize > ModelFile::MaxFileSize) {
        qDebug() << "写入文件失败" << contentSize;
        emit sendError(writeFailed);
        return;
    }

    // A name length stays 0 when no 0x6A reply arrives within its window; this does not fail the
    // run.
    QVector<quint32> nameLengths(exportList.size(), 0);
    for (int i = 0; i < exportList.size(); ++i) {
        const quint32 slot = quint32(exportList.at(i).slot);
        qDebug().noquote() << QString::number(slot) + QStringLiteral(": ") + exportList.at(i).name;
        // It asks once with 0x6A, then repeats with 0x72 until a 0x6A reply stands.
        ModelLink::send(0x6A, 0, slot);
        usb->getCommandData();
        Deadline name(StepMs);
        while (!name.expired()) {
            if (usb->replyCmd == 0x6A) {
                nameLengths[i] = usb->replyArg3;
                break;
            }
            usb->replyCmd = 0;
            ModelLink::send(0x72, 0, slot);
            usb->getCommandData();
        }
    }

    // Reads one region into out; an empty message means success.
    auto readRegion = [&](quint32 region, quint32 length, bool checkCorrupt, QByteArray* out) -> QString {
        // A length of 600 is read as chunks of 256, 256 and 88 at offsets 0, 256 and 512. Each
        // chunk gets its own 1 s window, with a 10 ms pause between requests.
        quint32 offset = 0;
        while (offset < length) {
            const quint32 chunk = qMin(length - offset, ChunkSize);
            usb->replyCmd = 0;
            Deadline window(ChunkMs);
            bool got = false;
            while (!window.expired()) {
                // The region counts too: a late answer for the same offset of the
                // region read before must not fill this one.
                if (usb->replyCmd == 0x69 && usb->replyArg1 == 0 && usb->replyArg2 == region &&
                    usb->replyArg3 == offset) {
                    // Only the chunk's bytes are taken from the reply data.
                    out->append(reinterpret_cast<const char*>(usb->replyData.data()), int(chunk));
                    offset += chunk;
                    got = true;
                    break;
                }
                usb->replyCmd = 0;
                ModelLink::send(0x69, 0, region, offset, chunk);
                usb->getCommandData();
                if (checkCorrupt && corruptReply(usb))
                    return tr("通信超时，请重启遥控器再试！超时后USB通信数据会出错，重启才可修复此错误！");
                Clock::instance()->sleepMs(RequestPauseMs);
            }
            if (!got)
                return disconnected;
        }
        return QString();
    };

    if (withSystem) {
        // Region 1 holds the system data. The corruption check is skipped for it.
        const QString error = readRegion(1, systemLength, false, &file.systemData);
        if (!error.isEmpty()) {
            emit sendError(error);
            return;
        }
    }

    const int total = exportList.size();
    for (int k = 0; k < total; ++k) {
        const ModelListEntry& entry = exportList.at(k);
        const quint32 slot = quint32(entry.slot);
        Deadline sync(StepMs);
        // Before each model, the thread waits for a 0x64 reply with arg1 0. The window running out
        // is not treated as an error.
        while (!sync.expired()) {
            if (usb->replyCmd == 0x64 && usb->replyArg1 == 0) {
                usb->replyCmd = 0;
                break;
            }
            if (usb->replyCmd != 0x64) {
                usb->replyCmd = 0;
                ModelLink::send(0x64);
                usb->getCommand();
            } else {
                Clock::instance()->sleepMs(1); // another 0x64 reply stands until the window ends
            }
        }

        QByteArray data;
        // Model regions start at 2, so slot 0 is read from region 2.
        const QString error = readRegion(slot + 2, modelLength, true, &data);
        if (!error.isEmpty()) {
            emit sendError(error);
            return;
        }
        qDebug() << "the mdata size : " << data.size();
        // A model of the wrong length is refused, because every offset in the index assumes one
        // fixed length.
        if (quint32(data.size()) != modelLength) {
            emit sendError(tr("模型导出失败！原因：导出数据不完整!"));
            return;
        }
        file.modelData.append(data);
        ModelFileRecord record;
        // The transmitter's own name bytes are preferred, and the display name is re-encoded only
        // when they are absent.
        record.name = entry.nameBytes.isEmpty() ? ModelFile::nameBytes(entry.name) : entry.nameBytes;
        record.slot = slot;
        record.nameLength = nameLengths.at(k);
        // Models are packed back to back: with a length of 4096, k = 2 sits at 8192.
        record.offset = quint32(k) * modelLength;
        record.length = modelLength;
        file.records.append(record);
        const int remaining = total - k - 1;
        // With 4 models, the progress after the first one is 100 − 3/4 × 100 = 25, and after the
        // last one it is 100.
        emit sendProgress(int(100.0f - float(remaining) / float(total) * 100.0f));
    }

    emit sendProgress(95);
    QString why;
    // The file at m_path is replaced only when the whole content is written.
    if (!file.writeFile(m_path, &why)) {
        qDebug() << "写入文件失败" << why;
        emit sendError(writeFailed);
        return;
    }
    qDebug() << "写入文件成功";
    emit sendCusse(tr("导出模型文件成功"));
    emit sendProgress(100);
}
