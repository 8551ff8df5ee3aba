/*
 * Classifies a help file name by its ending and rejects names with surrounding blanks.
 */
#include "update/HelpFile.h"

HelpFile::Kind HelpFile::kindOf(const QString& fileName) {
    const QString name = fileName.trimmed();
    // A bare ending is no file name.
    auto endsIn = [&name](const char* suffix) {
        const QString s = QLatin1String(suffix);
        return name.size() > s.size() && name.endsWith(s, Qt::CaseInsensitive);
    };
    // So " a.pdf" is Unsupported, and ".pdf" alone fails endsIn because its length is not greater.
    if (name != fileName)
        return Unsupported;
    if (endsIn(".pdf"))
        return Pdf;
    if (endsIn(".mp4"))
        return Video;
    if (endsIn(".gif"))
        return Animation;
    return Unsupported;
}
