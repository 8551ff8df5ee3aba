// Link-level commands: raw exchanges.
#include "cli/CliContext.h"
#include "cli/CliRegistry.h"
#include "cli/CliDevice.h"

#include "device/USBManager.h"
#include "platform/Clock.h"
#include "platform/Deadline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Decimal unless prefixed "0x" or "0X", in which case the rest is hex. Parsing to 64 bits lets
// values above 32 bits be rejected instead of wrapped: "0x1FF" gives 511, "4294967296" fails. An
// empty string, or "0x" with no digits, fails to parse and returns false with *out untouched.
bool parseWord(const QString& text, quint32* out) {
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qulonglong v = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *out = static_cast<quint32>(v);
    return true;
}

// --data is taken before the count check so the flag is not counted as an argument. CMD plus up to
// four words are accepted, and any word not given is sent as 0.
int rawCommand(CliContext& ctx) {
    const bool withData = ctx.takeFlag(QStringLiteral("--data"));
    if (ctx.args.isEmpty() || ctx.args.size() > 5)
        return ctx.usageError(QStringLiteral("raw needs CMD and at most four arguments"));
    quint32 words[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < ctx.args.size(); ++i)
        if (!parseWord(ctx.args.at(i), &words[i]))
            return ctx.usageError(QStringLiteral("'%1' is not a 32-bit number").arg(ctx.args.at(i)));
    // The reply check below treats replyCmd == CMD as the answer and starts from replyCmd = 0, so
    // command 0 would count as answered before anything was sent.
    if (words[0] == 0)
        return ctx.usageError(QStringLiteral("command 0 does not exist"));
    const int open = CliDevice::open(ctx);
    if (open != CliContext::ExitOk)
        return open;
    USBManager* usb = USBManager::getInstance();
    // One step of the poll-until-reply discipline with a 500 ms window.
    usb->replyCmd = 0;
    Deadline deadline(500);
    bool answered = false;
    bool linkLost = false;
    // Each pass resends the command, reads the reply and sleeps 10 ms, so about 50 sends fit the
    // window. The check sits before the send, so a reply read in one pass is noticed at the start
    // of the next.
    while (!deadline.expired()) {
        if (usb->replyCmd == words[0]) {
            answered = true;
            break;
        }
        usb->setCommand(words[0], words[1], words[2], words[3], words[4]);
        if (usb->writeCommand() < 0) {
            linkLost = true;
            break;
        }
        usb->getCommandData();
        Clock::instance()->sleepMs(10);
    }
    // Every exit after a successful open closes the device. A write error is reported apart from a
    // timeout, which gets its own exit code.
    if (linkLost) {
        CliDevice::close();
        return ctx.fail(QStringLiteral("writing to the transmitter failed (cable pulled?)"));
    }
    if (!answered) {
        CliDevice::close();
        return ctx.fail(QStringLiteral("no reply to command 0x%1 within 500 ms").arg(words[0], 0, 16),
                        CliContext::ExitTimeout);
    }
    // The reply block is copied as exactly USBManager::DataSize bytes from replyData.
    const QByteArray data(reinterpret_cast<const char*>(usb->replyData.data()), USBManager::DataSize);
    if (ctx.json) {
        // The reply words go in as doubles, which hold every 32-bit unsigned value exactly.
        QJsonObject o{{QStringLiteral("replyCmd"), static_cast<double>(usb->replyCmd)},
                      {QStringLiteral("replyArg1"), static_cast<double>(usb->replyArg1)},
                      {QStringLiteral("replyArg2"), static_cast<double>(usb->replyArg2)},
                      {QStringLiteral("replyArg3"), static_cast<double>(usb->replyArg3)},
                      {QStringLiteral("replyArg4"), static_cast<double>(usb->replyArg4)}};
        if (withData)
            o.insert(QStringLiteral("data"), QString::fromLatin1(data.toHex()));
        ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
    } else {
        ctx.out() << QStringLiteral("replyCmd  0x%1\n").arg(usb->replyCmd, 2, 16, QLatin1Char('0'));
        const quint32 a[4] = {usb->replyArg1, usb->replyArg2, usb->replyArg3, usb->replyArg4};
        for (int i = 0; i < 4; ++i)
            ctx.out() << QStringLiteral("replyArg%1 0x%2 (%3)\n")
                             .arg(i + 1)
                             .arg(a[i], 8, 16, QLatin1Char('0'))
                             .arg(a[i]);
        // The dump shows 16 rows of 16 bytes with hex offsets 000 to 0f0; mid() clips a row if the
        // block is shorter than 256 bytes.
        if (withData)
            for (int row = 0; row < 16; ++row)
                ctx.out() << QStringLiteral("%1  ").arg(row * 16, 3, 16, QLatin1Char('0'))
                          << data.mid(row * 16, 16).toHex(' ') << "\n";
    }
    CliDevice::close();
    return CliContext::ExitOk;
}

// Constructed at namespace scope, so the command is registered during static initialisation.
CliRegistry::Registrar raw(QStringLiteral("raw"), QStringLiteral("raw CMD [ARG1..ARG4] [--data]"),
                           QStringLiteral("one command exchange (500 ms window); prints the reply block"),
                           rawCommand);
} // namespace
