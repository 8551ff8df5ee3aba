// The diagnostics bundle: diag OUT.
#include "cli/CliContext.h"
#include "cli/CliDevice.h"
#include "cli/CliRegistry.h"
#include "cli/CliWorker.h"
#include "cli/DeviceScan.h"

#include "app/DiagnosticsBundle.h"
#include "device/GetDeviceInfoThread.h"

namespace {

// Exactly one argument, the archive path, is accepted. prepareData runs before the bundle is
// built.
int diagCommand(CliContext& ctx) {
    if (ctx.args.size() != 1)
        return ctx.usageError(QStringLiteral("diag needs the archive to write (OUT.tar.gz)"));
    const QString out = ctx.args.at(0);
    ctx.prepareData();

    DiagnosticsBundle bundle;
    // With a transmitter at hand its identity goes in, and reading it is the
    // device operation whose exchanges the bundle shows.
    const QList<DeviceScan::Found> found = DeviceScan::scan();
    // Only the first transmitter found is considered. Each outcome except a complete read leaves a
    // note for the archive: nothing found, a node without access, an open that failed, or a read
    // that stopped part-way.
    if (found.isEmpty()) {
        bundle.deviceNote = DeviceScan::noDeviceMessage();
    } else if (!found.first().accessible) {
        bundle.deviceNote = DeviceScan::accessAdvice(found.first());
    } else if (CliDevice::open(ctx) == CliContext::ExitOk) {
        GetDeviceInfoThread worker(true);
        // The device is closed right after the read. deviceRead is set even when the worker fails,
        // so fields read before the failure still go into the bundle.
        const CliWorker::Outcome o = CliWorker::run(&worker);
        CliDevice::close();
        bundle.deviceRead = true;
        if (!o.ok)
            bundle.deviceNote = QStringLiteral("the transmitter stopped answering; the fields read so far are shown");
    } else {
        bundle.deviceNote = QStringLiteral("the transmitter was found but could not be opened");
    }

    QString error;
    // A failed write is reported with the bundle's own error text. On success the command prints
    // the path it wrote.
    if (!bundle.write(out, &error))
        return ctx.fail(QStringLiteral("cannot write %1: %2").arg(out, error));
    ctx.out() << "wrote " << out << "\n";
    return CliContext::ExitOk;
}

CliRegistry::Registrar diag(QStringLiteral("diag"), QStringLiteral("diag OUT"),
                            QStringLiteral("writes a diagnostics archive (.tar.gz) for after-sales: recent logs, "
                                           "versions, the transmitter's identity, settings and configuration with "
                                           "secrets masked, the last device operation's exchanges"),
                            diagCommand);

} // namespace
