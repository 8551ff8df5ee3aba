#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>

namespace TestSupport {
QString sourceDir() { return QStringLiteral(KORVEX_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(KORVEX_BINARY_DIR); }
QString dataDir() { return QStringLiteral(KORVEX_TEST_DATA_DIR); }

QString executable(const QString& name) {
    const QString direct = binaryDir() + QLatin1Char('/') + name;
    if (QFileInfo(direct).isExecutable())
        return direct;
    QDirIterator it(binaryDir(), QStringList{name}, QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : direct;
}
} // namespace TestSupport
