#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Read access to a downloaded INI catalogue (GB2312) with the catalogue
// conventions: absent keys read as empty text or 0, and a count key is never
// trusted beyond what the file can hold. Keys match regardless of case and a
// UTF-8 byte-order mark before the first line is skipped, as the settings
// library does with these files on the platform they are written for.
//
// The file is parsed once into a hash: the settings class costs microseconds
// per look-up, far too slow for catalogues of tens of thousands of keys. The
// syntax is the settings library's INI syntax (groups, quoting, escapes,
// comma lists, %XX key escapes); a comma list reads as its items joined by ",".
class IniCatalogue {
public:
    explicit IniCatalogue(const QString& path, const char* codec = "GB2312");

    QString text(const QString& key) const { return m_values.value(key.toLower()); }
    int integer(const QString& key) const;
    // A repeat count (`.../num`) of items whose keys are one of itemPrefixes
    // followed by the item's index: "Direct" for Direct%1/..., "Direct3/bin"
    // for Direct3/bin%2. Negative gives 0. Items the file holds keys for cost
    // nothing; items without keys (read as empty) come out of one allowance
    // shared by all counts of the file, so the total work of every count,
    // nested ones included, stays bounded by the file's content.
    // Asking again for the same key gives the same answer.
    int count(const QString& key, const QStringList& itemPrefixes) const;

    // Items without any key that one file may add to all its lists together.
    static constexpr int AbsentItemAllowance = 1000;
    // Larger files are not catalogues and are not read.
    static constexpr qint64 MaxFileSize = qint64(16) << 20;

    // One value in INI syntax (after the "="), unescaped.
    static QString unescapeValue(const QString& raw);
    static QString unescapeKey(const QString& raw);

private:
    void parse(const QString& text);
    void recordIndexes(const QString& key);
    // The distinct indexes up to upTo that follow any of the prefixes, ascending.
    QVector<int> present(const QStringList& itemPrefixes, int upTo) const;

    QHash<QString, QString> m_values;           // lower-case group/key -> value
    QHash<QString, QVector<int>> m_indexes;     // lower-case prefix -> indexes seen after it
    mutable QHash<QString, int> m_counts;       // answers given, by lower-case key
    mutable int m_allowance = AbsentItemAllowance;
    mutable bool m_cutLogged = false;
};
