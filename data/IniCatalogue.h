#pragma once

#include <QHash>
#include <QString>

// Read access to a downloaded INI catalogue (GB2312) with the catalogue
// conventions: absent keys read as empty text or 0, and a count key is never
// trusted beyond what the file can hold.
//
// The file is parsed once into a hash: the settings class costs microseconds
// per look-up, far too slow for catalogues of tens of thousands of keys. The
// syntax is the settings library's INI syntax (groups, quoting, escapes,
// comma lists, %XX key escapes); a comma list reads as its items joined by ",".
class IniCatalogue {
public:
    explicit IniCatalogue(const QString& path, const char* codec = "GB2312");

    QString text(const QString& key) const { return m_values.value(key); }
    int integer(const QString& key) const;
    // A repeat count (`.../num`): negative gives 0, and a count far beyond the
    // largest index used in the file is cut down so that a hostile file can
    // neither hang the reader nor exhaust memory.
    int count(const QString& key) const;

    static constexpr int CountSlack = 1000;

    // One value in INI syntax (after the "="), unescaped.
    static QString unescapeValue(const QString& raw);
    static QString unescapeKey(const QString& raw);

private:
    void parse(const QString& text);
    QHash<QString, QString> m_values;
    int m_largestIndex = 0;
};
