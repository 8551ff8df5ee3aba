#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QString>

#include <memory>

// Reads the members of one object of a state file with their type and range
// checked. A state file is user input: a member of the wrong type, a number
// outside its range or not whole, or a size beyond its bound is an error that
// names the member; a missing member leaves the target at its default. The
// first error is kept and shared by the readers of nested objects, so a
// module reads everything and asks ok() once at the end.
class VirtualStateReader {
public:
    // Bounds shared by the modules: device times (one hour) and fault counters.
    static constexpr qint64 MaxDelayMs = 3600 * 1000;
    static constexpr qint64 MaxCount = 1000000;
    static constexpr qint64 MaxWord = 0xFFFFFFFFll;

    // Reader of the file's root object.
    explicit VirtualStateReader(const QJsonObject& root);

    bool ok() const { return m_sink->error.isEmpty(); }
    QString error() const { return m_sink->error; }
    // Records a fault of a member found by the caller's own check (first one wins).
    void fail(const QString& key, const QString& what) const;

    bool contains(const QString& key) const { return m_object.contains(key); }
    // The raw member, for the few formats a caller checks itself (then reported with fail()).
    QJsonValue value(const QString& key) const { return m_object.value(key); }

    // Reader of a nested object; a missing member reads as an empty object.
    VirtualStateReader object(const QString& key) const;

    // Whole number in [min, max]; the target is written only when the member is valid.
    bool integer(const QString& key, qint64 min, qint64 max, qint64* out) const;
    template <class T> bool number(const QString& key, qint64 min, qint64 max, T* out) const {
        qint64 v = 0;
        if (!integer(key, min, max, &v))
            return false;
        *out = static_cast<T>(v);
        return true;
    }
    bool boolean(const QString& key, bool* out) const;
    bool text(const QString& key, int maxLength, QString* out) const;
    // Base64 of at most maxBytes bytes; invalid base64 is an error.
    bool bytes(const QString& key, int maxBytes, QByteArray* out) const;
    // Array of whole numbers in [min, max], at most maxItems of them.
    bool numbers(const QString& key, int maxItems, qint64 min, qint64 max, QList<qint64>* out) const;
    // Array of objects, at most maxItems; element readers with at(i).
    bool objects(const QString& key, int maxItems, QList<VirtualStateReader>* out) const;
    // Members of this object, for objects keyed by the file's own names.
    QStringList keys() const { return m_object.keys(); }

    // Name of a member as the error messages give it ("modelMemory.slots[2].name").
    QString path(const QString& key) const;

private:
    struct Sink {
        QString error;
    };
    VirtualStateReader(const QJsonObject& object, const QString& path, std::shared_ptr<Sink> sink);
    bool wholeNumber(const QJsonValue& v, qint64 min, qint64 max, qint64* out) const;

    QJsonObject m_object;
    QString m_path;
    std::shared_ptr<Sink> m_sink;
};
