// Device information and firmware update commands: info, update-transmitter, update-receiver.
#include "cli/CliContext.h"
#include "cli/CliDevice.h"
#include "cli/CliRegistry.h"
#include "cli/CliWorker.h"

#include "data/DataManager.h"
#include "device/GetDeviceInfoThread.h"
#include "device/USBManager.h"
#include "platform/RegularFile.h"
#include "platform/SimulatedClock.h"
#include "update/GeterUpdateMustThread.h"
#include "update/GeterUpdateThread01.h"
#include "update/SendorUpdateThread.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <utility>

namespace {
using Outcome = CliWorker::Outcome;

// Progress on a terminal as a bar redrawn in place, otherwise one line per new value.
class ProgressDisplay {
public:
    // The bar form is used only when the output is a terminal. With enabled false nothing is drawn
    // at all.
    ProgressDisplay(CliContext& ctx, bool enabled)
        : m_ctx(ctx), m_enabled(enabled), m_bar(ctx.isTerminal()) {}
    // A value equal to the last one shown is skipped. m_last starts at -1, so the first call
    // always draws. The bar has 30 cells: 45% gives 45*30/100 = 13 '#' and 17 '-'. The percent is
    // clamped only for the bar width and is printed as given.
    void show(int percent) {
        if (!m_enabled || percent == m_last)
            return;
        m_last = percent;
        QTextStream& s = m_ctx.out();
        if (m_bar) {
            const int filled = qBound(0, percent, 100) * 30 / 100;
            s << "\r[" << QString(filled, QLatin1Char('#')) << QString(30 - filled, QLatin1Char('-')) << "] "
              << QStringLiteral("%1%").arg(percent, 3);
        } else {
            s << percent << "%\n";
        }
        s.flush();
    }
    // The bar line is ended with a newline only if a bar was actually drawn, so an update that
    // showed no progress adds no empty line.
    void finish() {
        if (m_enabled && m_bar && m_last >= 0) {
            m_ctx.out() << "\n";
            m_ctx.out().flush();
        }
    }

private:
    CliContext& m_ctx;
    bool m_enabled;
    bool m_bar;
    int m_last = -1;
};

// The virtual transmitter normally answers in real time; KORVEX_SIMULATED_TIME=1
// runs it in simulated time instead (tests and benchmarks of long transfers).
class TimeMode {
public:
    // A simulated clock is installed only for the virtual transmitter with KORVEX_SIMULATED_TIME
    // set to 1. The object must outlive the worker's run, because it owns the installed clock.
    explicit TimeMode(const CliContext& ctx) {
        if (ctx.virtualTx && qEnvironmentVariableIntValue("KORVEX_SIMULATED_TIME") == 1) {
            m_clock = std::make_unique<SimulatedClock>();
            Clock::setInstance(m_clock.get());
        }
    }
    // The clock instance is reset to nullptr only if this object installed one.
    ~TimeMode() {
        if (m_clock)
            Clock::setInstance(nullptr);
    }

private:
    std::unique_ptr<SimulatedClock> m_clock;
};

// What the home page records when it finds the transmitter: its model name,
// type and the flag that switches the receiver update's block progress on.
void recordAttachedModel() {
    // Compares the opened device's PID, case-insensitively, with column 1 of each row after
    // backticks are removed and spaces trimmed. The first match sets the name, the Hollcat flag
    // and the type from columns 0, 5 and 6. With no match the three fields keep their previous
    // values.
    DataManager* dm = DataManager::instance();
    const QString pid = USBManager::getInstance()->pid;
    for (const QStringList& row : dm->transmitterIdList) {
        QString rowPid = row.value(1);
        rowPid.remove(QLatin1Char('`'));
        if (rowPid.trimmed().compare(pid, Qt::CaseInsensitive) == 0) {
            dm->currentDeviceName = row.value(0);
            dm->currentDeviceHollcat = row.value(5);
            dm->currentDeviceType = row.value(6);
            return;
        }
    }
}

// The end commands the progress dialog sends after an update thread's final signal.
void sendEndCommands(bool leaveLinkMode) {
    // Command 0x72 (1, 2) is sent every time, and 0x6C (0, 1) only when leaving link mode. Each
    // write is followed by a read of the reply, and neither result is checked.
    USBManager* usb = USBManager::getInstance();
    usb->setCommand(0x72, 1, 2);
    usb->writeCommand();
    usb->getCommand();
    if (leaveLinkMode) {
        usb->setCommand(0x6C, 0, 1);
        usb->writeCommand();
        usb->getCommand();
    }
}

// An image the user names must exist, be readable and (unless allowed) not be empty;
// one larger than maxSize is refused here so that it is neither copied nor loaded.
// The device is not touched for a refused image. Returns an error text or empty.
QString checkImage(const QString& path, qint64 maxSize, bool allowEmpty, const QString& what) {
    // The checks run in this order: exists, regular file (no size limit), a file that can be read,
    // not empty, and not above maxSize. A maxSize of 0 disables the upper bound, as
    // update-receiver passes. For example, with maxSize 1000 a 1200-byte image is refused with
    // both numbers in the message.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1 image %2 does not exist").arg(what, path);
    if (RegularFile::check(path, std::numeric_limits<qint64>::max()) == RegularFile::Status::NotRegular)
        return QStringLiteral("%1 image %2 is not a regular file").arg(what, path);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("%1 image %2 cannot be read").arg(what, path);
    if (!allowEmpty && info.size() == 0)
        return QStringLiteral("%1 image %2 is empty").arg(what, path);
    if (maxSize > 0 && info.size() > maxSize)
        return QStringLiteral("%1 image %2 is %3 bytes; at most %4 bytes can be written")
            .arg(what, path)
            .arg(info.size())
            .arg(maxSize);
    return QString();
}

// The threads delete the file they are given: they get a copy in a private directory.
bool stageCopy(const QTemporaryDir& dir, const QString& source, const QString& name, QString* error) {
    // QFile::copy does not overwrite an existing target, so each image needs its own name within
    // the staging directory.
    const QString target = dir.filePath(name);
    if (!QFile::copy(source, target)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(source, target);
        return false;
    }
    return true;
}

// With JSON output the failure message appears only inside the object, and the exit code alone
// signals failure. In text mode an empty failure message is replaced by the status-loss text.
int finishUpdate(CliContext& ctx, const Outcome& o) {
    if (ctx.json) {
        ctx.out() << QJsonDocument(
                         QJsonObject{{QStringLiteral("ok"), o.ok}, {QStringLiteral("message"), o.message}})
                         .toJson(QJsonDocument::Compact)
                  << "\n";
        ctx.out().flush();
        return o.ok ? CliContext::ExitOk : CliContext::ExitFailure;
    }
    if (o.ok) {
        ctx.out() << o.message << "\n";
        ctx.out().flush();
        return CliContext::ExitOk;
    }
    return ctx.fail(o.message.isEmpty()
                        ? QStringLiteral("update failed: the transmitter stopped reporting the "
                                         "receiver's status")
                        : o.message);
}

// One image for a worker: the user's file and the name of its private copy.
struct StagedImage {
    QString source;
    QString name;
};

// Runs an update worker on private copies of the images, as the update pages
// do: the worker is made while DataManager's file directory points at the
// copies and runs with `running` set; the page's end commands follow its
// final signal.
template <class MakeWorker>
int runUpdate(CliContext& ctx, const QList<StagedImage>& images, bool DataManager::*running,
              bool leaveLinkMode, MakeWorker makeWorker) {
    // The steps run in order: open the device, record the model, then copy the images. The device
    // is opened before any copying.
    const int open = CliDevice::open(ctx);
    if (open != CliContext::ExitOk)
        return open;
    recordAttachedModel();

    QTemporaryDir staging;
    QString error;
    if (!staging.isValid())
        return ctx.fail(QStringLiteral("cannot create a temporary directory"));
    for (const StagedImage& image : images)
        if (!stageCopy(staging, image.source, image.name, &error))
            return ctx.fail(error);

    TimeMode time(ctx);
    DataManager* dm = DataManager::instance();
    const QString fileDirectory = dm->fileDirectory;
    // The trailing slash is needed because paths are built by appending a file name to
    // fileDirectory, as the ModelInPut.txt load in the model commands does.
    dm->fileDirectory = staging.path() + QLatin1Char('/');
    // The running flag stays set through the run and the end commands and is cleared only after
    // them.
    dm->*running = true;
    const auto worker = makeWorker();
    // Only the worker's construction sees the staging directory. The user's directory is restored
    // before the run starts.
    dm->fileDirectory = fileDirectory;
    ProgressDisplay progress(ctx, !ctx.json);
    const Outcome o = CliWorker::run(worker.get(), [&progress](int p) { progress.show(p); });
    progress.finish();
    // The end commands are sent whether or not the update succeeded.
    sendEndCommands(leaveLinkMode);
    dm->*running = false;
    CliDevice::close();
    return finishUpdate(ctx, o);
}

// ---- info ----

QJsonObject identityJson(const DataManager* dm) {
    // The three receiver lists become JSON arrays; every other field is taken as it stands.
    return QJsonObject{{QStringLiteral("txHardwareVersion"), dm->txHardwareVersion},
                       {QStringLiteral("txUid"), dm->txUid},
                       {QStringLiteral("txFirmwareVersion"), dm->txFirmwareVersion},
                       {QStringLiteral("rfModuleName"), dm->rfModuleName},
                       {QStringLiteral("rfFirmwareVersion"), dm->rfFirmwareVersion},
                       {QStringLiteral("rfLibraryVersion"), dm->rfLibraryVersion},
                       {QStringLiteral("txRadioId"), dm->txRadioId},
                       {QStringLiteral("rfHardwareVersion"), dm->rfHardwareVersion},
                       {QStringLiteral("rxModelName"), dm->rxModelName},
                       {QStringLiteral("rxHardwareVersion"), dm->rxHardwareVersion},
                       {QStringLiteral("rxFirmwareVersion"), dm->rxFirmwareVersion},
                       {QStringLiteral("rxRadioId"), dm->rxRadioId},
                       {QStringLiteral("rxFirmwareList"), QJsonArray::fromStringList(dm->rxFirmwareList)},
                       {QStringLiteral("rxDownloadList"), QJsonArray::fromStringList(dm->rxDownloadList)},
                       {QStringLiteral("rxHelpList"), QJsonArray::fromStringList(dm->rxHelpList)}};
}

// The device is closed before printing, and the fields are printed even when the read failed, so a
// partial read still shows what arrived before the timeout exit.
int infoCommand(CliContext& ctx) {
    if (!ctx.args.isEmpty())
        return ctx.usageError(QStringLiteral("info takes no arguments"));
    const int open = CliDevice::open(ctx);
    if (open != CliContext::ExitOk)
        return open;
    TimeMode time(ctx);
    GetDeviceInfoThread worker(true);
    const Outcome o = CliWorker::run(&worker);
    CliDevice::close();
    DataManager* dm = DataManager::instance();
    if (ctx.json) {
        QJsonObject obj = identityJson(dm);
        obj.insert(QStringLiteral("ok"), o.ok);
        ctx.out() << QJsonDocument(obj).toJson(QJsonDocument::Compact) << "\n";
    } else {
        const QJsonObject obj = identityJson(dm);
        // Text mode prints the twelve scalar fields in this order, padded to 19 columns, and only
        // the firmware list of the three lists.
        const QStringList order{QStringLiteral("txHardwareVersion"), QStringLiteral("txUid"),
                                QStringLiteral("txFirmwareVersion"), QStringLiteral("rfModuleName"),
                                QStringLiteral("rfFirmwareVersion"), QStringLiteral("rfLibraryVersion"),
                                QStringLiteral("txRadioId"),         QStringLiteral("rfHardwareVersion"),
                                QStringLiteral("rxModelName"),       QStringLiteral("rxHardwareVersion"),
                                QStringLiteral("rxFirmwareVersion"), QStringLiteral("rxRadioId")};
        for (const QString& key : order)
            ctx.out() << key.leftJustified(19) << obj.value(key).toString() << "\n";
        ctx.out() << QStringLiteral("rxFirmwareList").leftJustified(19)
                  << dm->rxFirmwareList.join(QStringLiteral(", ")) << "\n";
    }
    ctx.out().flush();
    // In JSON mode the object already carries ok:false, and this failure still sets the timeout
    // exit code.
    if (!o.ok)
        return ctx.fail(
            QStringLiteral(
                "the transmitter stopped answering within 1000 ms; the fields read so far are shown"),
            CliContext::ExitTimeout);
    return CliContext::ExitOk;
}

// ---- update-transmitter ----

int updateTransmitterCommand(CliContext& ctx) {
    // The internal image must not be empty and must fit InternalBufferSize. The optional external
    // image may be empty but must fit ExternalBufferSize, and it is checked only if the internal
    // one passed.
    if (ctx.args.isEmpty() || ctx.args.size() > 2)
        return ctx.usageError(QStringLiteral("update-transmitter needs INTERNAL and optionally EXTERNAL"));
    const QString internal = ctx.args.at(0);
    const QString external = ctx.args.value(1);
    QString problem =
        checkImage(internal, SendorUpdateThread::InternalBufferSize, false, QStringLiteral("internal"));
    if (problem.isEmpty() && !external.isEmpty())
        problem =
            checkImage(external, SendorUpdateThread::ExternalBufferSize, true, QStringLiteral("external"));
    if (!problem.isEmpty())
        return ctx.fail(problem);

    // The copies always get the names internal.bin and external.bin. The worker gets an empty
    // external name when no external image was given.
    QList<StagedImage> images{{internal, QStringLiteral("internal.bin")}};
    if (!external.isEmpty())
        images.append({external, QStringLiteral("external.bin")});
    // Link mode is left afterwards, unlike the receiver update.
    return runUpdate(ctx, images, &DataManager::transmitterUpdateRunning, /*leaveLinkMode=*/true, [&] {
        return std::make_unique<SendorUpdateThread>(
            QStringLiteral("internal.bin"), external.isEmpty() ? QString() : QStringLiteral("external.bin"));
    });
}

// ---- update-receiver ----

int updateReceiverCommand(CliContext& ctx) {
    QString textA, textB, version;
    bool hasA = false, hasB = false, hasVersion = false;
    // An option that takeOption rejects ends the command with ExitUsage and no further message
    // from here.
    if (!ctx.takeOption(QStringLiteral("--text-a"), &textA, &hasA) ||
        !ctx.takeOption(QStringLiteral("--text-b"), &textB, &hasB) ||
        !ctx.takeOption(QStringLiteral("--version"), &version, &hasVersion))
        return CliContext::ExitUsage;
    const bool forced = ctx.takeFlag(QStringLiteral("--forced"));
    if (ctx.args.size() != 1 || !hasA || !hasB || !hasVersion)
        return ctx.usageError(
            QStringLiteral("update-receiver needs IMAGE, --text-a, --text-b and --version"));
    // Each value must fit the field the receiver gets it in: the version's
    // parts one byte each, A and B four bytes each.
    const QRegularExpressionMatch parts =
        QRegularExpression(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})$")).match(version);
    // Each part must be one to three digits and at most 255: "2.7" passes, "2.256" and "1.2.3"
    // fail, and "02.007" passes as 2 and 7.
    if (!parts.hasMatch() || parts.captured(1).toInt() > 255 || parts.captured(2).toInt() > 255)
        return ctx.usageError(
            QStringLiteral("--version must be MAJOR.MINOR with each part from 0 to 255 (for example 2.7)"));
    // The values are only validated here. The original text, not the parsed number, is what the
    // worker receives.
    for (const auto& [option, text] : {std::pair<const char*, const QString&>{"--text-a", textA},
                                       std::pair<const char*, const QString&>{"--text-b", textB}}) {
        quint32 value = 0;
        if (!GetDeviceInfoThread::parseReceiverId(text, &value))
            return ctx.usageError(QStringLiteral("%1 must be a number from 0 to 4294967295, decimal or with 0x "
                                                 "(for example 6699 or 0x1A2B)")
                                      .arg(QLatin1String(option)));
    }
    const QString image = ctx.args.at(0);
    // maxSize 0 puts no upper size limit on the receiver image.
    const QString problem = checkImage(image, 0, false, QStringLiteral("receiver"));
    if (!problem.isEmpty())
        return ctx.fail(problem);

    // The private copy keeps the file name of the user's image.
    const QString name = QFileInfo(image).fileName();
    return runUpdate(ctx, {{image, name}}, &DataManager::receiverUpdateRunning, /*leaveLinkMode=*/false,
                     [&]() -> std::unique_ptr<GeterUpdateThreadBase> {
                         if (forced)
                             return std::make_unique<GeterUpdateMustThread>(name, textA, textB, version);
                         return std::make_unique<GeterUpdateThread01>(name, textA, textB, version);
                     });
}

// Registered during static initialisation, like every command in this file.
CliRegistry::Registrar
    info(QStringLiteral("info"), QStringLiteral("info"),
         QStringLiteral("reads the transmitter's, RF module's and receiver's identity and versions"),
         infoCommand);
CliRegistry::Registrar updateTransmitter(
    QStringLiteral("update-transmitter"), QStringLiteral("update-transmitter INTERNAL [EXTERNAL]"),
    QStringLiteral(
        "writes a transmitter firmware (internal image, optional external-flash image); the files are "
        "left in place"),
    updateTransmitterCommand);
CliRegistry::Registrar updateReceiver(
    QStringLiteral("update-receiver"),
    QStringLiteral("update-receiver IMAGE --text-a A --text-b B --version X.Y [--forced]"),
    QStringLiteral(
        "updates the receiver through the transmitter (--forced: a receiver in its forced-update state); "
        "A and B are the receiver's product-ID list columns 2 and 3"),
    updateReceiverCommand);
} // namespace
