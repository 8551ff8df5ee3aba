#pragma once

#include "data/ModelInputEntry.h"

#include <QList>
#include <QString>

// Reader of the model-import compatibility table ModelInPut.txt
// ("MODEL:ACCEPTED1,ACCEPTED2;" per line, UTF-8).
class ModelInputTable {
public:
    // Appends the entries of the file at path to list. A missing file is
    // skipped silently; one that cannot be opened is logged and skipped.
    static constexpr qint64 MaxFileSize = qint64(16) << 20; // larger files are not read
    static void load(const QString& path, QList<ModelInputEntry>* list);
    // Appends the entries of the text (already decoded) to list.
    static void parse(const QString& text, QList<ModelInputEntry>* list);
    // A compatibility name as the import compares it: without "\n", "\r" and ";".
    static QString cleanName(QString name);
};
