/*
 * Implements the services every command shares: UTF-8 text streams on stdout and stderr, removal
 * of options and flags from args, error reporting that hands back an exit code, path checks
 * through RegularFile, and one-time loading of DataManager's directories and catalogues. Commands
 * take their options out of args before reading the positional arguments. They call prepareData,
 * directly or through CliDevice::open, before touching catalogue data.
 */
#include "cli/CliContext.h"

#include "data/DataManager.h"
#include "data/DeviceCatalogue.h"
#include "data/ProductIdLists.h"
#include "platform/Platform.h"
#include "platform/RegularFile.h"

#include <cstdio>
#include <limits>
#include <unistd.h>

QTextStream& CliContext::out() {
    // A single stream per process is shared by every caller. The codec is set again on each call.
    static QTextStream s(stdout);
    s.setCodec("UTF-8");
    return s;
}

QTextStream& CliContext::err() {
    static QTextStream s(stderr);
    s.setCodec("UTF-8");
    return s;
}

bool CliContext::isTerminal() const { return isatty(fileno(stdout)) != 0; }

// Only the first occurrence is taken. For example, args {"--out","a","x"} with "--out" gives value
// "a" and leaves {"x"}. A trailing "--out" reports ExitFailure, returns false and leaves args
// unchanged. present is set before the value check.
bool CliContext::takeOption(const QString& name, QString* value, bool* present) {
    const int i = args.indexOf(name);
    if (present)
        *present = i >= 0;
    if (i < 0)
        return true;
    if (i + 1 >= args.size()) {
        fail(QStringLiteral("option %1 needs a value").arg(name));
        return false;
    }
    *value = args.at(i + 1);
    args.removeAt(i + 1);
    args.removeAt(i);
    return true;
}

// Removes every occurrence, so a repeated flag counts once.
bool CliContext::takeFlag(const QString& name) { return args.removeAll(name) > 0; }

int CliContext::fail(const QString& message, int code) {
    err() << "korvex-cli: " << message << "\n";
    err().flush();
    return code;
}

int CliContext::checkInput(const QString& path) {
    // Only the kind of file matters here; each reader applies its own size bound.
    const RegularFile::Status s = RegularFile::check(path, std::numeric_limits<qint64>::max());
    if (s == RegularFile::Status::NotRegular)
        return usageError(QStringLiteral("cannot read: %1").arg(RegularFile::describe(s, path)));
    return ExitOk;
}

int CliContext::checkOutput(const QString& path) {
    RegularFile::Status s = RegularFile::Status::Ok;
    RegularFile::writeTarget(path, &s);
    if (s != RegularFile::Status::Ok)
        return usageError(QStringLiteral("will not write: %1").arg(RegularFile::describe(s, path)));
    return ExitOk;
}

void CliContext::prepareData() {
    // The override is applied on every call, even when the early return below skips the loading.
    if (!dataRoot.isEmpty())
        Platform::setDocumentsOverride(dataRoot);
    DataManager* dm = DataManager::instance();
    // A non-empty fileDirectory means the directories were already set up, so repeated calls load
    // the catalogues only once.
    if (!dm->fileDirectory.isEmpty())
        return;
    dm->initDirectories(false);
    DeviceCatalogue::loadDeviceCatalogue(dm);
    ProductIdLists::loadReceiverIdList(dm);
    ProductIdLists::loadTransmitterIdList(dm);
}
