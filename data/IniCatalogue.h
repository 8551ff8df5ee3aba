#pragma once

#include <QSettings>
#include <QString>

// Read access to a downloaded INI catalogue (GB2312) with the catalogue
// conventions: absent keys read as empty text or 0, and a count key is never
// trusted beyond what the file can hold.
class IniCatalogue {
public:
    explicit IniCatalogue(const QString& path, const char* codec = "GB2312");

    bool exists() const { return m_exists; }
    QString text(const QString& key) const;
    int integer(const QString& key) const;
    // A repeat count (`.../num`): negative gives 0, and a count far beyond the
    // largest index used under `group` is cut down so that a hostile file can
    // neither hang the reader nor exhaust memory.
    int count(const QString& key, const QString& group) const;

    static constexpr int CountSlack = 1000;

private:
    int largestIndex(const QString& group) const;
    QSettings m_settings;
    bool m_exists;
};
