/*
 * Runs one import check on its own thread. It asks the transmitter's state, calls
 * ModelLink::request with 0x64, reads the model file at m_path and fills DataManager's import
 * fields. After sendProgress(0), each path ends with one signal. sendError reports a refused or
 * failed step. sendCusse reports a file the import can go on with, either of the same product or
 * without records. differentType asks about a file from another product and sets
 * importOtherKindSupported first when the current device lists that product.
 */
#include "model/InputStartThread.h"

#include "data/DataManager.h"
#include "data/ModelInputTable.h"
#include "device/USBManager.h"
#include "model/ModelFile.h"
#include "model/ModelLink.h"
#include "platform/Deadline.h"

#include "data/ProductIdLists.h"

#include <QDebug>
#include <QtEndian>

namespace {
// Each link step gets its own fresh 500 ms deadline; the state check and the request do not share
// one.
constexpr qint64 StepMs = 500;

} // namespace

void InputStartThread::run() {
    USBManager* usb = USBManager::getInstance();
    DataManager* dm = DataManager::instance();
    const QString loadFailed = tr("加载模型文件失败:读取文件失败!");

    emit sendProgress(0);
    // The names always describe the file of this check, never an earlier one.
    dm->importFileNames.clear();
    // Reset before any early return, so a refused check never keeps the flag from an earlier file.
    dm->importOtherKindSupported = false;

    Deadline state(StepMs);
    if (ModelLink::askState(state) == ModelLink::StateReply::ReceiverOn) {
        usb->replyCmd = 0;
        qDebug() << "请关闭接收机再操作";
        emit sendError(tr("请关闭接收机再操作"));
        return;
    }
    // Tested after the receiver check: an expired deadline here means no state answer came in
    // time.
    if (state.expired()) {
        qDebug() << "未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
        emit sendError(tr("未接收到遥控器返回数据，等待超时!"));
        return;
    }

    Deadline layout(StepMs);
    ModelLink::request(0x64, layout);
    if (layout.expired()) {
        qDebug() << "模型导出超时!";
        emit sendError(tr("导出失败！未接收到遥控器返回数据，等待超时!"));
        return;
    }

    // A missing file is reported, never created.
    ModelFile file;
    switch (ModelFile::readFile(m_path, &file)) {
    case ModelFile::ReadResult::CannotOpen:
        qDebug() << "打开文件失败" << m_path;
        emit sendError(tr("打开文件失败"));
        return;
    case ModelFile::ReadResult::Malformed:
        qDebug() << "加载模型文件失败:读取文件失败!" << m_path;
        emit sendError(loadFailed);
        return;
    case ModelFile::ReadResult::Ok:
        break;
    }
    // Model and system data are taken even when the file has no records, so later steps see this
    // file's bytes.
    dm->importModelData = file.modelData;
    dm->importSystemData = file.systemData;
    // A file without records ends here with sendCusse, before product id, layouts and model length
    // are taken.
    if (file.records.isEmpty()) {
        emit sendCusse(QString());
        return;
    }

    dm->importProductId = file.productId;
    dm->importLayoutA = file.layoutA;
    dm->importLayoutB = file.layoutB;
    dm->importModelLength = file.modelLength();
    qDebug() << "model length : " << dm->importModelLength;

    for (const ModelFileRecord& r : file.records)
        dm->importFileNames.append(QString::fromLatin1(r.name));
    if (dm->importFileNames.isEmpty()) {
        qDebug() << "加载模型文件失败:读取文件失败!";
        emit sendError(loadFailed);
        return;
    }

    // Set before the comparison so a matching product leaves it true; the mismatch path clears it
    // just below.
    dm->importSameDevice = true;
    if (file.productId == quint32(dm->currentDeviceProductId)) {
        emit sendCusse(QString());
        return;
    }

    dm->importSameDevice = false;
    // Only entries keyed by the current device name are searched. Each value is cleaned and looked
    // up as a transmitter product id, and the first id equal to the file's product id accepts the
    // file. Example: the device lists names A and B; if B looks up to file.productId, the user is
    // asked to confirm.
    for (const ModelInputEntry& entry : dm->modelInputList) {
        if (entry.key != dm->currentDeviceName)
            continue;
        for (const QString& value : entry.values) {
            const QString name = ModelInputTable::cleanName(value);
            const quint32 id = ProductIdLists::transmitterProductIdByName(dm, name);
            qDebug() << "get inputModel :" << dm->currentDeviceName << name << QString::number(file.productId)
                     << QString::number(id);
            // An unknown name looks up as 0; it must not match a file that carries 0.
            if (id != 0 && id == file.productId) {
                dm->importOtherKindSupported = true;
                emit differentType(tr("导入的数据来自支持的其他型号设备,确定导入?"));
                return;
            }
        }
    }
    // Reached when no listed name matches, including when the current device has no entry at all.
    emit differentType(tr("导入的数据来自不支持的其他型号设备,请重新选择支持的数据!"));
}
