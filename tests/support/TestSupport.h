#pragma once

#include <QString>

// Shared helpers of the test programs.
namespace TestSupport {
QString sourceDir();
QString binaryDir();
QString dataDir();
// Path of a built executable in the build tree (korvex-cli, korvex-refserver, ...).
QString executable(const QString& name);
} // namespace TestSupport
