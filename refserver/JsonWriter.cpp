/*
 * Builds JSON values as a small tree of JsonWriter nodes and serializes them recursively. Scalars
 * are written directly, arrays and objects in stored order with comma separators. Every string,
 * whether key or value, passes through one escaper whose two switches decide slash escaping and
 * whether non-ASCII text is escaped or emitted as UTF-8.
 */
#include "refserver/JsonWriter.h"

JsonWriter JsonWriter::boolean(bool b) {
    JsonWriter v;
    v.m_kind = Bool;
    v.m_bool = b;
    return v;
}

JsonWriter JsonWriter::number(qint64 n) {
    JsonWriter v;
    v.m_kind = Int;
    v.m_int = n;
    return v;
}

JsonWriter JsonWriter::string(const QString& s) {
    JsonWriter v;
    v.m_kind = String;
    v.m_string = s;
    return v;
}

JsonWriter JsonWriter::array() {
    JsonWriter v;
    v.m_kind = Array;
    return v;
}

JsonWriter JsonWriter::object() {
    JsonWriter v;
    v.m_kind = Object;
    return v;
}

JsonWriter& JsonWriter::set(const QString& key, const JsonWriter& value) {
    // Calling set turns any value into an object and keeps its earlier members; a duplicate key
    // replaces the value but keeps the first position, so setting a, b, then a again still writes
    // a before b.
    m_kind = Object;
    for (auto& m : m_members) {
        if (m.first == key) {
            m.second = value;
            return *this;
        }
    }
    m_members.append({key, value});
    return *this;
}

JsonWriter& JsonWriter::append(const JsonWriter& value) {
    // Likewise append turns any value into an array, whatever it held before.
    m_kind = Array;
    m_items.append(value);
    return *this;
}

QByteArray JsonWriter::toJson(bool escapeSlashes, bool asciiOnly) const {
    QByteArray out;
    write(out, escapeSlashes, asciiOnly);
    return out;
}

void JsonWriter::write(QByteArray& out, bool escapeSlashes, bool asciiOnly) const {
    switch (m_kind) {
    case Null:
        out += "null";
        break;
    case Bool:
        out += m_bool ? "true" : "false";
        break;
    case Int:
        out += QByteArray::number(m_int);
        break;
    case String:
        writeString(out, m_string, escapeSlashes, asciiOnly);
        break;
    case Array:
        out += '[';
        for (int i = 0; i < m_items.size(); ++i) {
            if (i)
                out += ',';
            m_items[i].write(out, escapeSlashes, asciiOnly);
        }
        out += ']';
        break;
    case Object:
        out += '{';
        for (int i = 0; i < m_members.size(); ++i) {
            if (i)
                out += ',';
            writeString(out, m_members[i].first, escapeSlashes, asciiOnly);
            out += ':';
            m_members[i].second.write(out, escapeSlashes, asciiOnly);
        }
        out += '}';
        break;
    }
}

void JsonWriter::writeString(QByteArray& out, const QString& s, bool escapeSlashes, bool asciiOnly) {
    out += '"';
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        const ushort u = ch.unicode();
        switch (u) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '/':
            out += escapeSlashes ? "\\/" : "/";
            continue;
        default:
            break;
        }
        if (u < 0x20 || (asciiOnly && u > 0x7E)) {
            out += "\\u";
            out += QByteArray::number(u, 16).rightJustified(4, '0');
        } else if (u <= 0x7F) {
            out += char(u);
        } else if (ch.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += s.mid(i, 2).toUtf8();
            ++i;
        } else {
            out += QString(ch).toUtf8();
        }
    }
    out += '"';
}
