/*
 * Implements the typed reads of a state file object. Each reader holds one JSON object, its dotted
 * path for messages, and a sink shared with every reader made from it, so the first failure
 * anywhere is the one reported. Each read returns false and leaves its target untouched when the
 * member is missing or invalid; only an invalid one records an error.
 */
#include "virtualtx/VirtualStateReader.h"

#include <cmath>

// The root reader starts a new sink; nested readers receive the same pointer so all record into
// it.
VirtualStateReader::VirtualStateReader(const QJsonObject& root)
    : m_object(root), m_sink(std::make_shared<Sink>()) {}

VirtualStateReader::VirtualStateReader(const QJsonObject& object, const QString& path, std::shared_ptr<Sink> sink)
    : m_object(object), m_path(path), m_sink(std::move(sink)) {}

// Array elements attach without a dot: path modelMemory with key slots gives modelMemory.slots,
// and that with [2] gives modelMemory.slots[2].
QString VirtualStateReader::path(const QString& key) const {
    if (m_path.isEmpty())
        return key;
    return key.startsWith(QLatin1Char('[')) ? m_path + key : m_path + QLatin1Char('.') + key;
}

// Later failures are ignored, so the message names the first bad member.
void VirtualStateReader::fail(const QString& key, const QString& what) const {
    if (m_sink->error.isEmpty())
        m_sink->error = QStringLiteral("state file: %1 %2").arg(path(key), what);
}

// A missing member is no error and yields an empty object whose reads find nothing; a member of
// another type is reported and also read as empty.
VirtualStateReader VirtualStateReader::object(const QString& key) const {
    const QJsonValue v = m_object.value(key);
    if (!v.isUndefined() && !v.isObject())
        fail(key, QStringLiteral("must be an object"));
    return VirtualStateReader(v.toObject(), path(key), m_sink);
}

bool VirtualStateReader::wholeNumber(const QJsonValue& v, qint64 min, qint64 max, qint64* out) const {
    // Only JSON numbers qualify; a string such as "5" or a boolean is rejected.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // Compared as doubles before any conversion: 1e300, -1 or 1.5 never reach an integer cast.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(min) || d > double(max))
        return false;
    *out = static_cast<qint64>(d);
    return true;
}

bool VirtualStateReader::integer(const QString& key, qint64 min, qint64 max, qint64* out) const {
    // Absence is silent: the caller's default stays and no error is recorded.
    if (!m_object.contains(key))
        return false;
    qint64 v = 0;
    if (!wholeNumber(m_object.value(key), min, max, &v)) {
        fail(key, QStringLiteral("must be a whole number from %1 to %2").arg(min).arg(max));
        return false;
    }
    *out = v;
    return true;
}

bool VirtualStateReader::boolean(const QString& key, bool* out) const {
    if (!m_object.contains(key))
        return false;
    const QJsonValue v = m_object.value(key);
    if (!v.isBool()) {
        fail(key, QStringLiteral("must be true or false"));
        return false;
    }
    *out = v.toBool();
    return true;
}

bool VirtualStateReader::text(const QString& key, int maxLength, QString* out) const {
    if (!m_object.contains(key))
        return false;
    const QJsonValue v = m_object.value(key);
    if (!v.isString() || v.toString().size() > maxLength) {
        fail(key, QStringLiteral("must be a text of at most %1 characters").arg(maxLength));
        return false;
    }
    *out = v.toString();
    return true;
}

bool VirtualStateReader::bytes(const QString& key, int maxBytes, QByteArray* out) const {
    if (!m_object.contains(key))
        return false;
    const QJsonValue v = m_object.value(key);
    const QString what = QStringLiteral("must be base64 of at most %1 bytes").arg(maxBytes);
    // Checked on the text first, so an oversized member is never decoded.
    const qint64 longest = (qint64(maxBytes) + 2) / 3 * 4;
    const QString text = v.toString();
    // A non-string gives an empty text from toString(), so the type check is what rejects it.
    if (!v.isString() || text.size() > longest) {
        fail(key, what);
        return false;
    }
    // The text bound is rounded up to whole groups of four, so 20 bytes allow 28 characters, which
    // can decode to 21 bytes; hence the decoded size is checked again.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > maxBytes) {
        fail(key, what);
        return false;
    }
    *out = decoded.decoded;
    return true;
}

bool VirtualStateReader::numbers(const QString& key, int maxItems, qint64 min, qint64 max,
                                 QList<qint64>* out) const {
    if (!m_object.contains(key))
        return false;
    const QJsonValue v = m_object.value(key);
    const QJsonArray a = v.toArray();
    QList<qint64> list;
    // toArray() of a non-array is empty, so a wrong type fails before the loop; the first bad
    // element stops it and the partial list is discarded.
    bool good = v.isArray() && a.size() <= maxItems;
    for (int i = 0; good && i < a.size(); ++i) {
        qint64 n = 0;
        good = wholeNumber(a.at(i), min, max, &n);
        list.append(n);
    }
    if (!good) {
        fail(key, QStringLiteral("must be a list of at most %1 whole numbers from %2 to %3")
                      .arg(maxItems)
                      .arg(min)
                      .arg(max));
        return false;
    }
    *out = list;
    return true;
}

bool VirtualStateReader::objects(const QString& key, int maxItems, QList<VirtualStateReader>* out) const {
    if (!m_object.contains(key))
        return false;
    const QJsonValue v = m_object.value(key);
    const QJsonArray a = v.toArray();
    bool good = v.isArray() && a.size() <= maxItems;
    for (int i = 0; good && i < a.size(); ++i)
        good = a.at(i).isObject();
    if (!good) {
        fail(key, QStringLiteral("must be a list of at most %1 objects").arg(maxItems));
        return false;
    }
    // Every element is checked before out is cleared, so a failed read leaves out as it was; each
    // element reader shares the sink and is named key[i].
    out->clear();
    for (int i = 0; i < a.size(); ++i)
        out->append(VirtualStateReader(a.at(i).toObject(), path(key) + QStringLiteral("[%1]").arg(i), m_sink));
    return true;
}
