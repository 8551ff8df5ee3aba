#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// A JSON value whose objects keep their members in insertion order. The
// clients of these services cut and split the reply text, so member order
// and escaping are part of the wire format (QJsonDocument sorts members).
class JsonWriter {
public:
    enum Kind { Null, Bool, Int, String, Array, Object };

    JsonWriter() = default;
    static JsonWriter null() { return JsonWriter(); }
    static JsonWriter boolean(bool b);
    static JsonWriter number(qint64 n);
    static JsonWriter string(const QString& s);
    static JsonWriter array();
    static JsonWriter object();

    // Object member; replaces an existing member of that name in place.
    JsonWriter& set(const QString& key, const JsonWriter& value);
    JsonWriter& set(const QString& key, const QString& value) { return set(key, string(value)); }
    JsonWriter& set(const QString& key, const char* value) { return set(key, string(QString::fromUtf8(value))); }
    JsonWriter& set(const QString& key, bool value) { return set(key, boolean(value)); }
    JsonWriter& set(const QString& key, int value) { return set(key, number(value)); }
    JsonWriter& append(const JsonWriter& value);

    Kind kind() const { return m_kind; }

    // escapeSlashes writes "/" as "\/"; asciiOnly writes every non-ASCII
    // character as \uXXXX (UTF-16 units), as PHP's encoder does by default.
    QByteArray toJson(bool escapeSlashes = true, bool asciiOnly = true) const;

private:
    void write(QByteArray& out, bool escapeSlashes, bool asciiOnly) const;
    static void writeString(QByteArray& out, const QString& s, bool escapeSlashes, bool asciiOnly);

    Kind m_kind = Null;
    bool m_bool = false;
    qint64 m_int = 0;
    QString m_string;
    QVector<JsonWriter> m_items;
    QVector<QPair<QString, JsonWriter>> m_members;
};
