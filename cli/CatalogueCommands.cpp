// Catalogue and device discovery commands.
#include "cli/CliContext.h"
#include "cli/CliRegistry.h"
#include "cli/DeviceScan.h"

#include "data/DataManager.h"
#include "data/DeviceCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Shared helper that turns each string list of the catalogue into a JSON array.
QJsonArray toArray(const QStringList& list) { return QJsonArray::fromStringList(list); }

// Prints every device the scan found, then picks the exit code. The code is ExitNoDevice when
// nothing was found or any device is inaccessible, and ExitOk otherwise.
int devicesCommand(CliContext& ctx) {
    if (!ctx.args.isEmpty())
        return ctx.usageError(QStringLiteral("devices takes no arguments"));
    // prepareData loads the data tree and the product-ID lists before the scan runs.
    ctx.prepareData();
    const QList<DeviceScan::Found> found = DeviceScan::scan();
    // JSON mode prints one compact array with one object per device. An empty scan prints [].
    if (ctx.json) {
        QJsonArray arr;
        for (const auto& f : found)
            arr.append(QJsonObject{{QStringLiteral("name"), f.name},
                                   {QStringLiteral("vid"), f.vid},
                                   {QStringLiteral("pid"), f.pid},
                                   {QStringLiteral("paths"), toArray(f.paths)},
                                   {QStringLiteral("accessible"), f.accessible}});
        ctx.out() << QJsonDocument(arr).toJson(QJsonDocument::Compact) << "\n";
    } else {
        // Text mode prints one tab-separated line per device: the name (or "(unknown model)" when
        // empty), vid:pid, "ok" or "no access", and the space-joined paths.
        for (const auto& f : found) {
            ctx.out() << (f.name.isEmpty() ? QStringLiteral("(unknown model)") : f.name) << "\t" << f.vid << ":"
                      << f.pid << "\t" << (f.accessible ? "ok" : "no access") << "\t" << f.paths.join(' ')
                      << "\n";
        }
    }
    // The listing is flushed before any error goes to stderr, so it appears first when both
    // streams share a terminal.
    ctx.out().flush();
    if (found.isEmpty())
        return ctx.fail(DeviceScan::noDeviceMessage(), CliContext::ExitNoDevice);
    // Only the first inaccessible device gets advice. The listing above has still been printed in
    // full.
    for (const auto& f : found)
        if (!f.accessible)
            return ctx.fail(DeviceScan::accessAdvice(f), CliContext::ExitNoDevice);
    return CliContext::ExitOk;
}

// Dumps the device catalogue, the picture downloads derived from it and both product-ID lists,
// either as one indented JSON object or as sections headed with their counts.
int catalogueCommand(CliContext& ctx) {
    if (!ctx.args.isEmpty())
        return ctx.usageError(QStringLiteral("catalogue takes no arguments"));
    ctx.prepareData();
    DataManager* dm = DataManager::instance();
    // Computed once and used by both output forms.
    const DownloadItemList pictures = DeviceCatalogue::devicePictureDownloads(dm);
    if (ctx.json) {
        QJsonArray direct, indirect, pics, tx, rx;
        // The "falsh" key and member are kept spelled as they stand, so JSON consumers must use
        // that key.
        for (const DirectDeviceEntry& e : dm->directDevices)
            direct.append(QJsonObject{{QStringLiteral("name"), e.name},
                                      {QStringLiteral("photo"), e.photo},
                                      {QStringLiteral("tips"), toArray(e.tips)},
                                      {QStringLiteral("down"), toArray(e.down)},
                                      {QStringLiteral("help"), toArray(e.help)},
                                      {QStringLiteral("bin"), toArray(e.bin)},
                                      {QStringLiteral("falsh"), toArray(e.falsh)}});
        for (const IndirectDeviceEntry& e : dm->indirectDevices)
            indirect.append(QJsonObject{{QStringLiteral("name"), e.name},
                                        {QStringLiteral("ver"), toArray(e.ver)},
                                        {QStringLiteral("bin"), toArray(e.bin)},
                                        {QStringLiteral("down"), toArray(e.down)},
                                        {QStringLiteral("help"), toArray(e.help)},
                                        {QStringLiteral("tips"), toArray(e.tips)}});
        for (const DownloadItem& d : pictures)
            pics.append(QJsonObject{{QStringLiteral("url"), d.url}, {QStringLiteral("savePath"), d.savePath}});
        // Each product-ID row becomes a nested array, so tx and rx are arrays of arrays.
        for (const QStringList& r : dm->transmitterIdList)
            tx.append(toArray(r));
        for (const QStringList& r : dm->receiverIdList)
            rx.append(toArray(r));
        const QJsonObject o{{QStringLiteral("directDevices"), direct},
                            {QStringLiteral("indirectDevices"), indirect},
                            {QStringLiteral("pictureDownloads"), pics},
                            {QStringLiteral("transmitterIds"), tx},
                            {QStringLiteral("receiverIds"), rx}};
        ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        QTextStream& out = ctx.out();
        out << "direct devices (" << dm->directDevices.size() << ")\n";
        for (const DirectDeviceEntry& e : dm->directDevices) {
            out << "  " << e.name << "  photo: " << e.photo << "\n";
            // Releases are numbered from 1. falsh.value(j) yields an empty string when falsh is
            // shorter than bin. For example, with 3 bins and 2 falsh entries, the third line shows
            // an empty falsh.
            for (int j = 0; j < e.bin.size(); ++j)
                out << "    " << j + 1 << ". " << DeviceCatalogue::releaseDisplayName(e.bin.at(j)) << "  bin: "
                    << e.bin.at(j) << "  falsh: " << e.falsh.value(j) << "\n";
        }
        out << "indirect devices (" << dm->indirectDevices.size() << ")\n";
        for (const IndirectDeviceEntry& e : dm->indirectDevices) {
            out << "  " << e.name << "\n";
            // ver.value(j) likewise prints an empty version when ver has fewer entries than bin.
            for (int j = 0; j < e.bin.size(); ++j)
                out << "    " << j + 1 << ". " << e.ver.value(j) << "  bin: " << e.bin.at(j) << "\n";
        }
        out << "picture downloads (" << pictures.size() << ")\n";
        for (const DownloadItem& d : pictures)
            out << "  " << d.url << " -> " << d.savePath << "\n";
        out << "transmitter ids (" << dm->transmitterIdList.size() << ")\n";
        // Each row prints on one line with its fields joined by commas.
        for (const QStringList& r : dm->transmitterIdList)
            out << "  " << r.join(QLatin1Char(',')) << "\n";
        out << "receiver ids (" << dm->receiverIdList.size() << ")\n";
        for (const QStringList& r : dm->receiverIdList)
            out << "  " << r.join(QLatin1Char(',')) << "\n";
    }
    ctx.out().flush();
    // Succeeds even when every list is empty; the counts then read 0.
    return CliContext::ExitOk;
}

// These file-scope registrars add both commands to the table during static initialisation.
CliRegistry::Registrar devices(QStringLiteral("devices"), QStringLiteral("devices"),
                               QStringLiteral("lists attached transmitters known to the product-ID list"),
                               devicesCommand);
CliRegistry::Registrar catalogue(QStringLiteral("catalogue"), QStringLiteral("catalogue"),
                                 QStringLiteral("prints the device catalogue and both product-ID lists"),
                                 catalogueCommand);
} // namespace
