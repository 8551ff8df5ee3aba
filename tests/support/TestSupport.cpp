/*
 * Gives the test programs their source, build and test-data folders, which are fixed at compile
 * time by macros. It also provides small file helpers: find a built executable, read and write
 * whole files, copy a tree, and replace bytes inside a file.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {
QString sourceDir() { return QStringLiteral(KORVEX_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(KORVEX_BINARY_DIR); }
QString dataDir() { return QStringLiteral(KORVEX_TEST_DATA_DIR); }
QString catalogueFile(const QString& name) {
    return dataDir() + QStringLiteral("/catalogue/") + name;
}

// Prefers the executable directly in the build folder, then the first match found in its
// subfolders. If neither exists it returns the direct path anyway.
QString executable(const QString& name) {
    const QString direct = binaryDir() + QLatin1Char('/') + name;
    if (QFileInfo(direct).isExecutable())
        return direct;
    QDirIterator it(binaryDir(), QStringList{name}, QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : direct;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Succeeds only if every byte was written. A folder that could not be created shows up as a
    // failed open.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
} // namespace TestSupport

bool TestSupport::copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // Keeps the relative part of the path: copying from /a to /b maps /a/x/y.txt to
        // /b/x/y.txt.
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).path());
        // Stops at the first file that cannot be copied, which includes a target that already
        // exists.
        if (!QFile::copy(src, dst))
            return false;
    }
    return true;
}

bool TestSupport::replaceInFile(const QString& path, const QByteArray& before, const QByteArray& after) {
    QByteArray data = readFile(path);
    // Leaves the file untouched when the pattern is absent. Otherwise every occurrence is
    // replaced.
    if (!data.contains(before))
        return false;
    data.replace(before, after);
    return writeFile(path, data);
}
