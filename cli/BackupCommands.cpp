// Model backup command: backup [DIR].
#include "cli/CliContext.h"
#include "cli/CliDevice.h"
#include "cli/CliRegistry.h"
#include "cli/CliWorker.h"
#include "cli/DeviceScan.h"

#include "data/DataManager.h"
#include "device/GetDeviceInfoThread.h"
#include "model/ModelBackup.h"
#include "platform/SimulatedClock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {
// KORVEX_SIMULATED_TIME=1 runs the virtual transmitter in simulated time.
class SimulatedTime {
public:
    // Installs a SimulatedClock as the Clock instance for the object's lifetime. This happens only
    // when the virtual transmitter is in use and KORVEX_SIMULATED_TIME is exactly 1.
    explicit SimulatedTime(const CliContext& ctx) {
        if (ctx.virtualTx && qEnvironmentVariableIntValue("KORVEX_SIMULATED_TIME") == 1) {
            m_clock = std::make_unique<SimulatedClock>();
            Clock::setInstance(m_clock.get());
        }
    }
    // The instance is reset only when this object installed its own clock. The unique_ptr then
    // destroys that clock.
    ~SimulatedTime() {
        if (m_clock)
            Clock::setInstance(nullptr);
    }

private:
    std::unique_ptr<SimulatedClock> m_clock;
};

// Validates DIR, opens the transmitter, reads its identity, then runs the backup worker and prints
// the file it wrote. The device is closed before the outcome is checked.
int backupCommand(CliContext& ctx) {
    if (ctx.args.size() > 1)
        return ctx.usageError(QStringLiteral("backup takes at most one DIR"));
    const QString dir = ctx.args.value(0);
    // A path that does not exist yet passes this check. Only an existing path that is not a
    // directory is refused.
    if (!dir.isEmpty() && QFileInfo::exists(dir) && !QFileInfo(dir).isDir())
        return ctx.usageError(QStringLiteral("%1 is not a directory").arg(dir));
    const int open = CliDevice::open(ctx);
    if (open != CliContext::ExitOk)
        return open;
    // Declared after the device is opened and before any worker runs, so both workers see the
    // simulated clock when it is enabled.
    SimulatedTime time(ctx);
    DataManager* dm = DataManager::instance();
    const QList<DeviceScan::Found> found = DeviceScan::scan();
    // The name comes from the first scanned device and is empty when the scan finds none.
    dm->currentDeviceName = found.isEmpty() ? QString() : found.first().name;
    // The identity gives the UID that names this transmitter's backups.
    GetDeviceInfoThread identity(true);
    // The identity worker's outcome is not checked, so the backup runs even if reading the
    // identity fails.
    CliWorker::run(&identity);

    // A given DIR becomes an absolute path ending in '/'. An empty string is passed when no DIR is
    // given.
    ModelBackup backup(dir.isEmpty() ? QString() : QDir(dir).absolutePath() + QLatin1Char('/'));
    const CliWorker::Outcome o = CliWorker::run(&backup);
    // Closing before the outcome check releases the device on both the success and the failure
    // path.
    CliDevice::close();
    if (!o.ok)
        return ctx.fail(o.message);
    if (ctx.json)
        ctx.out() << QJsonDocument(QJsonObject{{QStringLiteral("file"), backup.writtenPath()}})
                         .toJson(QJsonDocument::Compact)
                  << "\n";
    else
        ctx.out() << backup.writtenPath() << "\n";
    return CliContext::ExitOk;
}

CliRegistry::Registrar backup(
    QStringLiteral("backup"), QStringLiteral("backup [DIR]"),
    QStringLiteral("exports every model and the system data into a dated .kvdll (default: the data tree's "
                   "Backup folder; the newest 10 per transmitter are kept)"),
    backupCommand);
} // namespace
