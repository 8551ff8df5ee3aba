/*
 * Rejects an empty path or a null or invalid time, then maps the platform layer's boolean to 0 or
 * -1.
 */
#include "net/ModifyFileDateTime.h"

#include "platform/Platform.h"

int ModifyFileDateTime(const QString& path, const QDateTime& modified, const QDateTime& accessed) {
    if (path.isEmpty() || modified.isNull() || !modified.isValid() || accessed.isNull() || !accessed.isValid())
        return -1;
    return Platform::setFileTimes(path, modified, accessed) ? 0 : -1;
}
