#pragma once

#include <QDateTime>
#include <QString>

// Sets a file's modification and access times. 0 on success; -1 when the path
// is empty, a time is null or invalid, or the platform refused.
int ModifyFileDateTime(const QString& path, const QDateTime& modified, const QDateTime& accessed);
