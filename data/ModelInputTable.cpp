/*
 * Reads the model-import compatibility table from a UTF-8 file, normalising CRLF and a leading
 * byte-order mark, and appends one ModelInputEntry per "MODEL:LIST" line. load() does the file
 * handling and parse() the line splitting.
 */
#include "data/ModelInputTable.h"

#include "platform/RegularFile.h"

#include <QDebug>
#include <QTextStream>

QString ModelInputTable::cleanName(QString name) {
    name.remove(QLatin1Char('\n'));
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char(';'));
    return name;
}

void ModelInputTable::parse(const QString& text, QList<ModelInputEntry>* list) {
    QString all = text;
    QTextStream in(&all, QIODevice::ReadOnly);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList parts = line.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        // Lines with no colon or with more than one colon are skipped.
        if (parts.size() != 2)
            continue;
        ModelInputEntry entry;
        entry.key = parts.at(0);
        // The key is kept as written; only the list is cleaned. "T8:T8,T6;" gives key "T8" and
        // values "T8", "T6", and "A:" gives one empty value.
        entry.values = cleanName(parts.at(1)).split(QLatin1Char(','), Qt::KeepEmptyParts);
        list->append(entry);
    }
}

void ModelInputTable::load(const QString& path, QList<ModelInputEntry>* list) {
    QByteArray bytes;
    const RegularFile::Status status = RegularFile::read(path, MaxFileSize, &bytes);
    if (status == RegularFile::Status::Missing)
        return;
    if (status != RegularFile::Status::Ok) {
        qDebug() << "Can't open the file!";
        return;
    }
    bytes.replace("\r\n", "\n"); // read as text
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) // editors on the maker's side may add a byte-order mark
        text.remove(0, 1);
    parse(text, list);
}
