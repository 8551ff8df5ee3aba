// Model transfer commands: models, export, import, kvdll.
#include "cli/CliContext.h"
#include "cli/CliDevice.h"
#include "cli/CliRegistry.h"
#include "cli/CliWorker.h"

#include "data/DataManager.h"
#include "data/ModelInputTable.h"
#include "device/USBManager.h"
#include "model/GetOutPutListThread.h"
#include "model/InputStartThread.h"
#include "model/InputThread.h"
#include "model/ModelFile.h"
#include "model/ModelLink.h"
#include "model/OutputThread.h"
#include "platform/Deadline.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {
using Outcome = CliWorker::Outcome;

// Closes the link and reports a failure.
int closeAndFail(CliContext& ctx, const QString& message) {
    CliDevice::close();
    return ctx.fail(message);
}

// Records the opened transmitter's product ID and model name, as the
// hot-plug detection does for the application.
void recordDevice() {
    // The PID is parsed as hex and stored truncated to 16 bits. Rows are matched by numeric value,
    // so "8e00" and "8E00" both match. The first match sets the name; with none, the name keeps
    // its previous value.
    DataManager* dm = DataManager::instance();
    const uint pid = USBManager::getInstance()->pid.toUInt(nullptr, 16);
    dm->currentDeviceProductId = quint16(pid);
    for (const QStringList& row : dm->transmitterIdList) {
        QString text = row.value(1);
        text.remove(QLatin1Char('`'));
        bool ok = false;
        if (text.trimmed().toUInt(&ok, 16) == pid && ok) {
            dm->currentDeviceName = row.value(0);
            break;
        }
    }
}

// One request loop of 500 ms for link mode 3, accepted on the echoed mode.
bool enterExportMode() {
    // Clearing replyCmd keeps an earlier reply from counting as the mode echo.
    USBManager::getInstance()->replyCmd = 0;
    return ModelLink::enterMode(3, Deadline(500));
}

// Leaves the PC-link mode, as a page does when it is done with the device.
void leaveLinkMode() {
    // The reply to 0x6C is read but not checked.
    ModelLink::send(0x6C, 0, 1);
    USBManager::getInstance()->getCommand();
}

// The device is recorded only when it opened successfully.
int openAndRecord(CliContext& ctx) {
    const int rc = CliDevice::open(ctx);
    if (rc == CliContext::ExitOk)
        recordDevice();
    return rc;
}

// On failure the link is closed and the worker's message is reported. On success the list and
// capacity are read from DataManager by the callers.
int readList(CliContext& ctx) {
    GetOutPutListThread worker;
    const Outcome o = CliWorker::run(&worker);
    if (!o.ok)
        return closeAndFail(ctx, o.message);
    return CliContext::ExitOk;
}

// Runs a transfer to its end; on success leaves the link mode and prints the worker's message.
template <class Worker> int transfer(CliContext& ctx, Worker* worker) {
    const Outcome o = CliWorker::run(worker);
    if (!o.ok)
        return closeAndFail(ctx, o.message);
    leaveLinkMode();
    CliDevice::close();
    ctx.out() << o.message << "\n";
    return CliContext::ExitOk;
}

QJsonObject entryJson(int position, const ModelListEntry& e) {
    return QJsonObject{{QStringLiteral("position"), position},
                       {QStringLiteral("slot"), e.slot},
                       {QStringLiteral("used"), e.used},
                       {QStringLiteral("name"), e.name},
                       {QStringLiteral("nameHex"), QString::fromLatin1(e.nameBytes.toHex())}};
}

// The device is left and closed before anything is printed, so output comes only after the device
// is released.
int modelsCommand(CliContext& ctx) {
    if (!ctx.args.isEmpty())
        return ctx.usageError(QStringLiteral("models takes no arguments"));
    int rc = openAndRecord(ctx);
    if (rc != CliContext::ExitOk)
        return rc;
    if ((rc = readList(ctx)) != CliContext::ExitOk)
        return rc;
    leaveLinkMode();
    CliDevice::close();
    const DataManager* dm = DataManager::instance();
    if (ctx.json) {
        QJsonArray list;
        for (int i = 0; i < dm->modelList.size(); ++i)
            list.append(entryJson(i, dm->modelList.at(i)));
        const QJsonObject o{{QStringLiteral("capacity"), dm->modelCapacity}, {QStringLiteral("models"), list}};
        ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
        return CliContext::ExitOk;
    }
    ctx.out() << "capacity " << dm->modelCapacity << "\n";
    ctx.out() << "POS  SLOT  USED  NAME\n";
    for (int i = 0; i < dm->modelList.size(); ++i) {
        const ModelListEntry& e = dm->modelList.at(i);
        ctx.out() << QStringLiteral("%1  %2  %3     %4\n")
                         .arg(i, 3)
                         .arg(e.used ? QString::number(e.slot) : QStringLiteral("-"), 4)
                         .arg(e.used)
                         .arg(e.name);
    }
    return CliContext::ExitOk;
}

// Parses a comma-separated list of slots, skipping empty parts; each slot must be 0 to 0x7E (126).
// "0,,3" gives [0, 3], "127" fails, and an empty list fails. Repeated slots are kept.
bool parseSlotList(const QString& text, QList<int>* out) {
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 0x7E)
            return false;
        out->append(v);
    }
    return !out->isEmpty();
}

int exportCommand(CliContext& ctx) {
    const bool all = ctx.takeFlag(QStringLiteral("--all"));
    QString slotText;
    bool hasSlots = false;
    if (!ctx.takeOption(QStringLiteral("--slots"), &slotText, &hasSlots))
        return CliContext::ExitUsage;
    // Comparing all with hasSlots rejects both giving both options and giving neither.
    if (ctx.args.size() != 1 || all == hasSlots)
        return ctx.usageError(QStringLiteral("export needs FILE and either --all or --slots LIST"));
    QList<int> wanted;
    if (hasSlots && !parseSlotList(slotText, &wanted))
        return ctx.usageError(QStringLiteral("--slots needs slot numbers such as 0,3,5"));
    const QString path = ctx.args.first();
    // The output path is checked before the device is opened.
    if (ctx.checkOutput(path) != CliContext::ExitOk)
        return CliContext::ExitUsage;

    int rc = openAndRecord(ctx);
    if (rc != CliContext::ExitOk)
        return rc;
    if ((rc = readList(ctx)) != CliContext::ExitOk)
        return rc;
    DataManager* dm = DataManager::instance();
    dm->exportList.clear();
    // missing starts as the requested set and loses each used slot found. Unused entries are
    // skipped even when requested, so --slots 0,3 with slot 3 empty fails with "slot 3 holds no
    // model".
    QSet<int> missing(wanted.cbegin(), wanted.cend());
    for (const ModelListEntry& e : dm->modelList) {
        if (!e.used || (hasSlots && !wanted.contains(e.slot)))
            continue;
        dm->exportList.append(e);
        missing.remove(e.slot);
    }
    if (!missing.isEmpty())
        return closeAndFail(ctx, QStringLiteral("slot %1 holds no model").arg(*missing.cbegin()));
    // Reached with --all when no position holds a model.
    if (dm->exportList.isEmpty())
        return closeAndFail(ctx, QStringLiteral("the transmitter holds no model"));
    OutputThread worker(path);
    return transfer(ctx, &worker);
}

// named tells "K:S:" (an empty name) apart from "K:S" (keep the file's name).
struct MapItem {
    int model = 0;
    int slot = 0;
    bool named = false;
    QString name;
};

// The first colon ends the model number. A second colon, if any, ends the slot, and everything
// after it is the name, so "0:5:My:Plane" gives model 0, slot 5, name "My:Plane"; a name cannot
// hold a comma. Models and slots must be non-negative and may not repeat across items.
bool parseMap(const QString& text, QList<MapItem>* out, QString* error) {
    QSet<int> models, slotSet;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int first = item.indexOf(QLatin1Char(':'));
        const int second = first < 0 ? -1 : item.indexOf(QLatin1Char(':'), first + 1);
        if (first < 0) {
            *error = QStringLiteral("map item '%1' is not K:SLOT[:NAME]").arg(item);
            return false;
        }
        bool okK = false, okS = false;
        MapItem m;
        m.model = item.left(first).toInt(&okK);
        // With no second colon, the length -1 takes the rest of the item as the slot.
        m.slot = item.mid(first + 1, second < 0 ? -1 : second - first - 1).toInt(&okS);
        if (second >= 0) {
            m.named = true;
            m.name = item.mid(second + 1);
        }
        if (!okK || !okS || m.model < 0 || m.slot < 0) {
            *error = QStringLiteral("map item '%1' is not K:SLOT[:NAME]").arg(item);
            return false;
        }
        if (models.contains(m.model) || slotSet.contains(m.slot)) {
            *error = QStringLiteral("map item '%1' repeats a model or a slot").arg(item);
            return false;
        }
        // A name may have at most NameSize characters. If any character lies above 0xFF, its local
        // 8-bit encoding must fit NameSize bytes as well.
        const bool wide = std::any_of(m.name.cbegin(), m.name.cend(), [](QChar c) { return c.unicode() > 0xFF; });
        if (m.name.size() > ModelFile::NameSize || (wide && m.name.toLocal8Bit().size() > ModelFile::NameSize)) {
            *error = QStringLiteral("name '%1' is longer than 20 characters").arg(m.name);
            return false;
        }
        models.insert(m.model);
        slotSet.insert(m.slot);
        out->append(m);
    }
    // Text with no items, such as "" or ",,", sets the error and fails.
    if (out->isEmpty())
        *error = QStringLiteral("--map needs at least one K:SLOT");
    return !out->isEmpty();
}

// The slot rows of the mapping: the used positions of the model list, then
// the free slots below the capacity, capacity rows in all.
QList<int> slotRows(const DataManager* dm, QSet<int>* usedRows) {
    // Example with capacity 4 and used slots 2 and 0 in that order: rows = [2, 0, 1, 3] and
    // usedRows = {2, 0}. A used slot above the capacity still takes a row, pushing a free slot
    // out.
    QList<int> rows;
    for (const ModelListEntry& e : dm->modelList)
        if (e.used && rows.size() < dm->modelCapacity && !rows.contains(e.slot)) {
            rows.append(e.slot);
            usedRows->insert(e.slot);
        }
    for (int s = 0; s < dm->modelCapacity && rows.size() < dm->modelCapacity && s < 0x7F; ++s)
        if (!rows.contains(s))
            rows.append(s);
    return rows;
}

// Writes the new display order: mapped rows and rows with a model first
// (slot | 0x80), then 0x7F for the rest.
void writeOrder(const QList<int>& rows, const QSet<int>& filled) {
    // Example with rows [2, 0, 1, 3] and filled {2, 0, 3}: the table is 0x82, 0x80, 0x83, 0x7F.
    // The entry count is clipped to DataSize.
    USBManager* usb = USBManager::getInstance();
    const int count = qMin(rows.size(), USBManager::DataSize);
    QByteArray table;
    for (int i = 0; i < count; ++i)
        if (filled.contains(rows.at(i)))
            table.append(char(rows.at(i) | 0x80));
    table.append(QByteArray(count - table.size(), char(0x7F)));
    usb->replyCmd = 0;
    Deadline step(500);
    // The table is resent until a 0x76 reply echoes the count in arg2, or 500 ms pass. The
    // function returns nothing either way, so the caller carries on after a timeout too.
    while (!step.expired()) {
        if (usb->replyCmd == 0x76 && usb->replyArg2 == quint32(count))
            return;
        // Cleared before each send so only a reply to this send can end the loop.
        usb->replyCmd = 0;
        ModelLink::sendData(table, 0x76, 1, quint32(count), 0, quint32(count));
        usb->getCommand();
    }
}

int importCommand(CliContext& ctx) {
    const bool acceptOther = ctx.takeFlag(QStringLiteral("--accept-other-model"));
    QString mapText;
    bool hasMap = false;
    if (!ctx.takeOption(QStringLiteral("--map"), &mapText, &hasMap))
        return CliContext::ExitUsage;
    if (ctx.args.size() != 1 || !hasMap)
        return ctx.usageError(QStringLiteral("import needs FILE and --map K:SLOT[:NAME][,...]"));
    QList<MapItem> map;
    QString error;
    if (!parseMap(mapText, &map, &error))
        return ctx.usageError(error);
    const QString path = ctx.args.first();
    if (ctx.checkInput(path) != CliContext::ExitOk)
        return CliContext::ExitUsage;

    int rc = openAndRecord(ctx);
    if (rc != CliContext::ExitOk)
        return rc;
    DataManager* dm = DataManager::instance();
    // The input table is loaded from fileDirectory only once, while the list is still empty.
    if (dm->modelInputList.isEmpty())
        ModelInputTable::load(dm->fileDirectory + QStringLiteral("ModelInPut.txt"), &dm->modelInputList);

    {
        InputStartThread worker(path);
        const Outcome o = CliWorker::run(&worker);
        // A question from the worker means the file is of another kind. It is accepted only with
        // --accept-other-model when DataManager marks that import as supported; any other failure
        // ends the command.
        if (!o.ok && !o.asked)
            return closeAndFail(ctx, o.message);
        if (o.asked && !(acceptOther && dm->importOtherKindSupported))
            return closeAndFail(ctx, o.message);
    }
    const int fileModels = dm->importFileNames.size();
    // Model numbers index the file's names: a file with 2 models accepts K = 0 and 1 but rejects
    // "2:5".
    for (const MapItem& m : map)
        if (m.model >= fileModels)
            return closeAndFail(ctx, QStringLiteral("the file holds %1 models; there is no model %2")
                                         .arg(fileModels)
                                         .arg(m.model));

    // The import list page: model export mode, leave it, read the directory.
    if (!enterExportMode())
        return closeAndFail(
            ctx, QCoreApplication::translate("OutputThread", "刷新失败！未进入模型导出模式！未接收到遥控器返回数据，等待超时!"));
    // Link mode is left before the list read, the same sequence the list page performs.
    leaveLinkMode();
    if ((rc = readList(ctx)) != CliContext::ExitOk)
        return rc;

    QSet<int> filled;
    const QList<int> rows = slotRows(dm, &filled);
    // A target slot must be one of the mapping rows: a used slot, or a free slot below the
    // capacity.
    for (const MapItem& m : map)
        if (!rows.contains(m.slot))
            return closeAndFail(ctx, QStringLiteral("the transmitter has no slot %1 (capacity %2)")
                                         .arg(m.slot)
                                         .arg(dm->modelCapacity));

    // The mapping dialog: one target and name per file model, the new order.
    enterExportMode(); // its failure is only logged by the dialog
    dm->importTargets.clear();
    dm->importNames.clear();
    // Every file model starts unmapped (-1) with an empty name. Only the mapped models then get a
    // slot and a name.
    for (int k = 0; k < fileModels; ++k) {
        dm->importTargets.append(-1);
        dm->importNames.append(QString());
    }
    for (const MapItem& m : map) {
        dm->importTargets[m.model] = m.slot;
        dm->importNames[m.model] =
            m.named ? QString::fromLatin1(ModelFile::nameBytes(m.name)) : dm->importFileNames.at(m.model);
        // Mapped slots join the used ones, so they get 0x80 entries in the new order.
        filled.insert(m.slot);
    }
    writeOrder(rows, filled);

    InputThread worker;
    return transfer(ctx, &worker);
}

// Reads the file locally without opening the device, and prints its index in text or JSON.
int kvdllCommand(CliContext& ctx) {
    if (ctx.args.size() != 1)
        return ctx.usageError(QStringLiteral("kvdll needs FILE"));
    if (ctx.checkInput(ctx.args.first()) != CliContext::ExitOk)
        return CliContext::ExitUsage;
    ModelFile file;
    // The switch covers every ReadResult; only Ok goes on to print.
    switch (ModelFile::readFile(ctx.args.first(), &file)) {
    case ModelFile::ReadResult::CannotOpen:
        return ctx.fail(QCoreApplication::translate("InputStartThread", "打开文件失败"));
    case ModelFile::ReadResult::Malformed:
        return ctx.fail(QCoreApplication::translate("InputStartThread", "加载模型文件失败:读取文件失败!"));
    case ModelFile::ReadResult::Ok:
        break;
    }
    // Words are printed as 0x followed by eight zero-padded hex digits.
    auto hex = [](quint32 v) { return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')); };
    if (ctx.json) {
        QJsonArray models;
        for (int k = 0; k < file.records.size(); ++k) {
            const ModelFileRecord& r = file.records.at(k);
            models.append(QJsonObject{{QStringLiteral("index"), k},
                                      {QStringLiteral("name"), ModelFile::displayName(r.name)},
                                      {QStringLiteral("nameHex"), QString::fromLatin1(r.name.toHex())},
                                      {QStringLiteral("slot"), double(r.slot)},
                                      {QStringLiteral("nameLength"), double(r.nameLength)},
                                      {QStringLiteral("offset"), double(r.offset)},
                                      {QStringLiteral("length"), double(r.length)}});
        }
        const QJsonObject o{{QStringLiteral("productId"), double(file.productId)},
                            {QStringLiteral("layoutA"), double(file.layoutA)},
                            {QStringLiteral("layoutB"), double(file.layoutB)},
                            {QStringLiteral("layoutC"), double(file.layoutC)},
                            {QStringLiteral("modelCount"), file.records.size()},
                            {QStringLiteral("systemDataLength"), file.systemData.size()},
                            {QStringLiteral("models"), models}};
        ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
        return CliContext::ExitOk;
    }
    // The product ID is shown as four upper-case hex digits.
    ctx.out() << "product ID          " << QStringLiteral("%1").arg(file.productId, 4, 16, QLatin1Char('0')).toUpper()
              << "\n";
    ctx.out() << "layout words A B C  " << hex(file.layoutA) << " " << hex(file.layoutB) << " " << hex(file.layoutC)
              << "\n";
    ctx.out() << "models              " << file.records.size() << "\n";
    ctx.out() << "system data length  " << file.systemData.size() << "\n";
    ctx.out() << "  #  SLOT  NAMELEN  OFFSET      LENGTH  NAME\n";
    for (int k = 0; k < file.records.size(); ++k) {
        const ModelFileRecord& r = file.records.at(k);
        ctx.out() << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                         .arg(k, 3)
                         .arg(r.slot, 4)
                         .arg(r.nameLength, 7)
                         .arg(hex(r.offset))
                         .arg(r.length, 6)
                         .arg(ModelFile::displayName(r.name));
    }
    return CliContext::ExitOk;
}

// Registered during static initialisation, like the other commands.
CliRegistry::Registrar models(QStringLiteral("models"), QStringLiteral("models"),
                              QStringLiteral("prints the transmitter's model directory (position, slot, used, name)"),
                              modelsCommand);
CliRegistry::Registrar exporter(QStringLiteral("export"), QStringLiteral("export FILE (--all | --slots 0,3,5)"),
                                QStringLiteral("copies models into a model file; --all adds the system data only "
                                               "when every position of the transmitter holds a model"),
                                exportCommand);
CliRegistry::Registrar importer(
    QStringLiteral("import"), QStringLiteral("import FILE --map K:SLOT[:NAME][,...] [--accept-other-model]"),
    QStringLiteral("writes model K of the file into SLOT; a file of another kind needs --accept-other-model"),
    importCommand);
CliRegistry::Registrar kvdll(QStringLiteral("kvdll"), QStringLiteral("kvdll FILE"),
                             QStringLiteral("prints a model file's index"), kvdllCommand);
} // namespace
