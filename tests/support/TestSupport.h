#pragma once

#include <QByteArray>
#include <QString>

// Shared helpers of the test programs.
namespace TestSupport {
QString sourceDir();
QString binaryDir();
QString dataDir();
// A file of the catalogue test data (device catalogue, product-ID lists).
QString catalogueFile(const QString& name);
// Path of a built executable in the build tree (korvex-cli, korvex-refserver, ...).
QString executable(const QString& name);
// The bytes of a file; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Writes a file whole, creating its folder first; false when that fails.
bool writeFile(const QString& path, const QByteArray& data);
// Copies every file below `from` to the same place below `to`.
bool copyTree(const QString& from, const QString& to);
// Replaces every `before` in the file by `after`; false when `before` is not there.
bool replaceInFile(const QString& path, const QByteArray& before, const QByteArray& after);
} // namespace TestSupport
