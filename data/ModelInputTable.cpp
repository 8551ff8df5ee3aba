#include "data/ModelInputTable.h"

#include <QDebug>
#include <QFile>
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
        if (parts.size() != 2)
            continue;
        ModelInputEntry entry;
        entry.key = parts.at(0);
        entry.values = cleanName(parts.at(1)).split(QLatin1Char(','), Qt::KeepEmptyParts);
        list->append(entry);
    }
}

void ModelInputTable::load(const QString& path, QList<ModelInputEntry>* list) {
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Can't open the file!";
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    if (text.startsWith(QChar(0xFEFF))) // editors on the maker's side may add a byte-order mark
        text.remove(0, 1);
    parse(text, list);
}
