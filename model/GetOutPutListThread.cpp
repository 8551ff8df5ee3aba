/*
 * Reads the model directory from the transmitter on a worker thread. It takes the mode with
 * holdMode and refuses while the receiver reports power. It then reads the storage layout with
 * command 0x64 and stores the slot capacity. It asks each slot's name with 0x6A and finally
 * reorders the list by the 0x76 order table. Each step has its own 500 ms deadline. A step that
 * runs out emits sendError and stops the run, except the order step, which is optional.
 */
#include "model/GetOutPutListThread.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/ModelFile.h"
#include "model/ModelLink.h"
#include "platform/Deadline.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {
constexpr qint64 StepMs = 500;
constexpr int OrderTableSize = 50;
} // namespace

void GetOutPutListThread::run() {
    USBManager* usb = USBManager::getInstance();
    DataManager* dm = DataManager::instance();
    const QString timeoutText = tr("未接收到遥控器返回数据，等待超时!");
    auto timedOut = [&]() {
        qDebug() << "未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
        emit sendError(timeoutText);
    };

    emit sendProgress(0);
    usb->replyCmd = 0;

    ModelLink::holdMode(4, Deadline(StepMs));

    // State: a powered receiver forbids the read.
    Deadline state(StepMs);
    if (ModelLink::askState(state) == ModelLink::StateReply::ReceiverOn) {
        usb->replyCmd = 0;
        qDebug() << "请关闭接收机再操作";
        emit sendError(tr("请关闭接收机再操作"));
        return;
    }
    // Tested after the ReceiverOn check, so a state query that got no answer at all ends the run
    // here.
    if (state.expired()) {
        timedOut();
        return;
    }

    qDebug() << "GetOutPutListThread start!";
    Deadline layout(StepMs);
    ModelLink::request(0x64, layout);
    qDebug() << "startTime.msecsTo(QTime::currentTime()): " << layout.elapsed();
    if (layout.expired()) {
        timedOut();
        return;
    }
    const uchar* d = usb->replyData.data();
    // Byte 12 of the layout reply gives the model count, so at most 255 slots are read. Bytes 4, 8
    // and 16 hold little-endian sizes.
    const int modelCount = d[12];
    const qint32 total = qFromLittleEndian<qint32>(d + 4);
    const qint32 systemLength = qFromLittleEndian<qint32>(d + 8);
    const qint32 modelLength = qFromLittleEndian<qint32>(d + 16);
    // A model length of 0 leaves the capacity undefined: report no slots.
    qint64 capacity = modelLength == 0 ? 0 : (qint64(total) - qint64(systemLength)) / modelLength;
    capacity = qBound<qint64>(0, capacity, std::numeric_limits<int>::max());
    dm->modelCapacity = int(capacity);

    dm->modelList.clear();
    for (int s = 0; s < modelCount; ++s) {
        // Progress counts the slots already read: slot 3 of 8 gives int(37.5) = 37.
        emit sendProgress(int(float(s) / float(modelCount) * 100.0f));
        Deadline name(StepMs);
        // The test comes before the send, so a matching reply left from the previous pass ends the
        // loop. Each pass sends 0x6A for slot s and reads one data report.
        while (!name.expired()) {
            if (usb->replyCmd == 0x6A && usb->replyArg2 == quint32(s))
                break;
            // A reply for another slot is stale; ask again.
            usb->replyCmd = 0;
            ModelLink::send(0x6A, 0, quint32(s));
            usb->getCommandData();
        }
        if (name.expired()) {
            timedOut();
            return;
        }
        char field[ModelFile::NameSize];
        std::memset(field, 0, sizeof field);
        // replyArg3 is taken as the name length and capped at the NameSize bytes of field. The
        // rest of field stays zero.
        const quint32 length = qMin<quint32>(usb->replyArg3, ModelFile::NameSize);
        std::memcpy(field, usb->replyData.data(), length);
        ModelListEntry entry;
        entry.nameBytes = ModelFile::nameFromField(field, ModelFile::NameSize);
        entry.name = ModelFile::displayName(entry.nameBytes);
        entry.slot = s;
        entry.used = 1;
        dm->modelList.append(entry);
        qDebug() << "the model name: " << entry.name << s << modelCount;
    }

    Deadline order(StepMs);
    ModelLink::request(0x76, order);
    // Without an order reply, the list keeps slot order and the run still succeeds.
    if (!order.expired()) {
        unsigned char table[OrderTableSize];
        std::memset(table, 0, sizeof table);
        const int positions = int(qMin<quint32>(usb->replyArg2, OrderTableSize));
        std::memcpy(table, usb->replyData.data(), size_t(positions));
        const QList<ModelListEntry> bySlot = dm->modelList;
        QList<ModelListEntry> ordered;
        for (int i = 0; i < positions; ++i) {
            // Position i starts from entry i, then takes slot, name and use from its table byte.
            // For example, byte 0x83 with at least four entries shows slot 3's model here.
            ModelListEntry e = i < bySlot.size() ? bySlot.at(i) : ModelListEntry();
            const int b = table[i];
            const int slot = b & 0x7F;
            // A byte that names no slot is shown as a free position.
            if (b == ModelListEntry::FreeSlot || slot >= bySlot.size()) {
                e.used = 0;
                e.slot = ModelListEntry::FreeSlot;
            } else {
                e.slot = slot; // bit 7 marks orders written by an import
                e.used = 1;
                e.name = bySlot.at(slot).name;
                e.nameBytes = bySlot.at(slot).nameBytes;
            }
            ordered.append(e);
        }
        // The list now has exactly `positions` entries: entries beyond the table length are
        // dropped.
        dm->modelList = ordered;
    }

    qDebug() << "GetOutPutListThread OK!";
    emit sendProgress(100);
    emit sendCusse(tr(""));
}
