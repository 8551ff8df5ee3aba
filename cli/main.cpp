/*
 * Parses the command line, looks the command up in CliRegistry and runs its handler with one
 * shared CliContext. Global options fill the context wherever they stand, and words after the
 * command go to ctx.args. With --simulate, a VirtualTransmitter loaded from a state file is
 * installed as the HidTransport instance before the handler runs. With --save-state, its state is
 * written back afterwards, after the output path was checked up front.
 */
#include "cli/CliContext.h"
#include "cli/CliRegistry.h"

#include "device/HidTransport.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
// QtMsgType is compared as a number, so critical, fatal and info messages always print, while
// debug and warning ones need the variable. The variable is read once, at the first message.
void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    // The link's trace is for developers: shown only with KORVEX_DEBUG set.
    static const bool verbose = qEnvironmentVariableIsSet("KORVEX_DEBUG");
    if (verbose || type >= QtCriticalMsg)
        fprintf(stderr, "[%d] %s\n", int(type), msg.toLocal8Bit().constData());
}

// An argument whose bytes are not text in the system's encoding would reach
// the commands changed (a file name would name another file): refuse it.
// Returns the 1-based position of the first such argument, or 0.
int unencodableArgument(int argc, char** argv, QString* shown) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        // A round trip through the local encoding finds bytes the locale cannot represent: under a
        // UTF-8 locale a lone byte 0xE9 comes back changed, so the argument is refused.
        if (QString::fromLocal8Bit(raw).toLocal8Bit() == raw)
            continue;
        // Builds a printable form for the message: printable ASCII stays as it is, and every other
        // byte becomes \x plus two lower-case hex digits, so 0xE9 shows as \xe9.
        for (const char c : raw) {
            const uchar u = uchar(c);
            *shown += (u >= 0x20 && u < 0x7F) ? QString(QLatin1Char(c))
                                              : QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        }
        return i;
    }
    return 0;
}

// The global options that take a value.
bool takesValue(const QString& option) {
    return option == QLatin1String("--simulate") || option == QLatin1String("--save-state") ||
           option == QLatin1String("--data-root");
}

void setValue(CliContext& ctx, const QString& option, const QString& value) {
    if (option == QLatin1String("--simulate"))
        ctx.simulatePath = value;
    else if (option == QLatin1String("--save-state"))
        ctx.saveStatePath = value;
    else
        ctx.dataRoot = value;
}

int printUsage(CliContext& ctx, bool toErr) {
    QTextStream& s = toErr ? ctx.err() : ctx.out();
    s << "usage: korvex-cli [--simulate STATE.json] [--save-state OUT.json] [--data-root DIR] [--json] COMMAND "
         "[ARGS]\n\ncommands:\n";
    for (const auto& [name, entry] : CliRegistry::commands())
        s << "  " << entry.usage << "\n      " << entry.summary << "\n";
    s.flush();
    // Help that was asked for exits with success; usage shown because no command was given exits
    // with the usage code.
    return toErr ? CliContext::ExitUsage : CliContext::ExitOk;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(messageHandler);
    CliContext ctx;
    QString shown;
    if (const int bad = unencodableArgument(argc, argv, &shown))
        return ctx.usageError(QStringLiteral("argument %1 (%2) is not valid text in the system's encoding and "
                                             "cannot be used unchanged; rename the file")
                                  .arg(bad)
                                  .arg(shown));
    // Example: "--json list --data-root D x --help" sets json and dataRoot, takes list as the
    // command and leaves x and --help in ctx.args. Once a command is set, unknown options and -h
    // pass to it instead of being refused.
    QStringList args = app.arguments().mid(1);
    QString command;
    // Global options may stand before or after the command; everything else
    // after the command belongs to it.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (takesValue(a)) {
            if (args.isEmpty())
                return ctx.usageError(QStringLiteral("option %1 needs a value").arg(a));
            setValue(ctx, a, args.takeFirst());
        } else if (a == QLatin1String("--json")) {
            ctx.json = true;
        } else if (!command.isEmpty()) {
            ctx.args << a;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            return printUsage(ctx, false);
        } else if (a.startsWith(QLatin1String("--"))) {
            return ctx.usageError(QStringLiteral("unknown option %1").arg(a));
        } else {
            command = a;
        }
    }
    if (command.isEmpty())
        return printUsage(ctx, true);
    auto it = CliRegistry::commands().find(command);
    if (it == CliRegistry::commands().end())
        return ctx.usageError(QStringLiteral("unknown command %1 (try --help)").arg(command));
    // Only --help is recognised here, at any position among the command's arguments.
    if (ctx.args.contains(QStringLiteral("--help"))) {
        ctx.out() << "usage: korvex-cli [global options] " << it->second.usage << "\n    " << it->second.summary
                  << "\n";
        ctx.out().flush();
        return CliContext::ExitOk;
    }

    // Refused before the command runs, so that nothing is done to the device for a state that cannot be kept.
    if (!ctx.saveStatePath.isEmpty() && ctx.checkOutput(ctx.saveStatePath) != CliContext::ExitOk)
        return CliContext::ExitUsage;

    VirtualTransmitter virtualTx;
    if (!ctx.simulatePath.isEmpty()) {
        QString error;
        if (!virtualTx.loadStateFile(ctx.simulatePath, &error))
            return ctx.fail(error, CliContext::ExitUsage);
        // From here on every HidTransport user talks to the virtual transmitter. The instance is
        // cleared at the end because virtualTx is a local of main.
        HidTransport::setInstance(&virtualTx);
        ctx.virtualTx = &virtualTx;
    }
    const int rc = it->second.handler(ctx);
    // State is saved only in simulation. A save error turns a successful run into ExitFailure but
    // keeps a handler's own nonzero code.
    if (ctx.virtualTx && !ctx.saveStatePath.isEmpty()) {
        QString error;
        if (!virtualTx.saveStateFile(ctx.saveStatePath, &error))
            return ctx.fail(error, rc == 0 ? CliContext::ExitFailure : rc);
    }
    ctx.out().flush();
    ctx.err().flush();
    HidTransport::setInstance(nullptr);
    return rc;
}
