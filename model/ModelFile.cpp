/*
 * Turns a model file's bytes into a ModelFile and back: model data first, then system data, then a
 * fixed 3624-byte index at the very end, with all integers in little-endian order. serialize()
 * lays out the three parts in that order. parse() reads the index from the last 3624 bytes and
 * splits the bytes before it into model data and system data, using the system length stored in
 * the index. readFile() and writeFile() wrap these two calls around RegularFile. The name helpers
 * convert between name bytes, the zero-filled 20-byte field and text.
 */
#include "model/ModelFile.h"

#include "platform/RegularFile.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace {
// Larger files cannot be model files: every length in the index is 32-bit
// and the content must fit in one buffer.

quint32 word(const char* p) { return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(p)); }
// Both helpers move one 32-bit little-endian word at p, so the caller must make sure 4 bytes exist
// there.
void putWord(char* p, quint32 v) { qToLittleEndian(v, reinterpret_cast<uchar*>(p)); }
} // namespace

// Every model is taken to be as long as record 0. A length above the signed 32-bit maximum yields
// 0, so model() can never get a negative size.
qint32 ModelFile::modelLength() const {
    if (records.isEmpty())
        return 0;
    const quint32 len = records.first().length;
    return len > quint32(std::numeric_limits<qint32>::max()) ? 0 : qint32(len);
}

// The product is computed in 64 bits so that k × length cannot overflow an int. For example, with
// a length of 1000, k = 2 starts at byte 2000 and needs at least 3000 bytes of model data, or the
// result is empty.
QByteArray ModelFile::model(int k) const {
    const qint64 len = modelLength();
    const qint64 start = qint64(k) * len;
    if (k < 0 || start + len > modelData.size())
        return QByteArray();
    return modelData.mid(int(start), int(len));
}

QByteArray ModelFile::index() const {
    if (records.size() > MaxModels)
        return QByteArray();
    // Header words sit at 0 to 20 (product, three layout words, count, system length). Record k
    // starts at 24 + 36k, with the name in bytes 0 to 19 and the words at 20, 24, 28 and 32.
    // Unused record room stays zero: 24 + 100 × 36 = 3624.
    QByteArray out(IndexSize, '\0');
    char* p = out.data();
    putWord(p + 0, productId);
    putWord(p + 4, layoutA);
    putWord(p + 8, layoutB);
    putWord(p + 12, layoutC);
    putWord(p + 16, quint32(records.size()));
    putWord(p + 20, quint32(systemData.size()));
    for (int k = 0; k < records.size(); ++k) {
        const ModelFileRecord& r = records.at(k);
        char* rec = p + HeaderSize + RecordSize * k;
        const QByteArray name = nameField(r.name);
        std::memcpy(rec, name.constData(), NameSize);
        putWord(rec + 20, r.slot);
        putWord(rec + 24, r.nameLength);
        putWord(rec + 28, r.offset);
        putWord(rec + 32, r.length);
    }
    return out;
}

QByteArray ModelFile::serialize() const {
    // The total is computed in 64 bits, and the 1 GiB cap keeps the int cast for reserve() valid.
    const qint64 total = qint64(modelData.size()) + systemData.size() + IndexSize;
    if (records.size() > MaxModels || total > MaxFileSize)
        return QByteArray();
    QByteArray out;
    out.reserve(int(total));
    out.append(modelData);
    out.append(systemData);
    // The index has to come last, because parse() finds it only at the end of the bytes.
    out.append(index());
    return out;
}

// With size 10000 and system length 2000, the body is 6376 bytes and the model data is 4376. The
// record offsets, the other records' lengths and the name lengths are not checked. *out is only
// assigned at the end, so every early return leaves it as it was.
bool ModelFile::parse(const QByteArray& bytes, ModelFile* out) {
    const qint64 size = bytes.size();
    if (size < IndexSize || size > MaxFileSize)
        return false;
    const char* idx = bytes.constData() + (size - IndexSize);
    const quint32 count = word(idx + 16);
    const quint32 systemLength = word(idx + 20);
    if (count > quint32(MaxModels))
        return false;
    const qint64 body = size - IndexSize;
    if (qint64(systemLength) > body)
        return false;
    const qint64 modelBytes = body - systemLength;

    ModelFile f;
    f.productId = word(idx + 0);
    f.layoutA = word(idx + 4);
    f.layoutB = word(idx + 8);
    f.layoutC = word(idx + 12);
    f.records.reserve(int(count));
    for (quint32 k = 0; k < count; ++k) {
        // count is at most 100, so every record lies inside the index.
        const char* rec = idx + HeaderSize + RecordSize * qint64(k);
        ModelFileRecord r;
        r.name = nameFromField(rec, NameSize);
        r.slot = word(rec + 20);
        r.nameLength = word(rec + 24);
        r.offset = word(rec + 28);
        r.length = word(rec + 32);
        f.records.append(r);
    }
    if (count > 0) {
        const quint32 len = f.records.first().length;
        if (len > quint32(std::numeric_limits<qint32>::max()))
            return false;
        // count <= 100 and len < 2^31: the product cannot overflow 64 bits.
        if (qint64(count) * qint64(len) > modelBytes)
            return false;
    }
    // The int casts hold because the size is at most 2^30.
    f.modelData = bytes.left(int(modelBytes));
    f.systemData = bytes.mid(int(modelBytes), int(systemLength));
    *out = f;
    return true;
}

ModelFile::ReadResult ModelFile::readFile(const QString& path, ModelFile* out) {
    QByteArray bytes;
    // A file that is too large is reported as malformed rather than as unopenable.
    switch (RegularFile::read(path, MaxFileSize, &bytes)) {
    case RegularFile::Status::Ok:
        break;
    case RegularFile::Status::TooLarge:
        return ReadResult::Malformed;
    default: // missing, unreadable, or a device, FIFO or directory
        return ReadResult::CannotOpen;
    }
    return parse(bytes, out) ? ReadResult::Ok : ReadResult::Malformed;
}

bool ModelFile::writeFile(const QString& path, QString* error) const {
    const QByteArray content = serialize();
    // serialize() returns empty only for more than 100 records or more than 1 GiB, because even a
    // file with no content still carries its 3624-byte index.
    if (content.isEmpty()) {
        if (error)
            *error = QStringLiteral("content is not a model file");
        return false;
    }
    // Never replaces a device node or FIFO; a link is followed to its file.
    return RegularFile::write(path, content, error) == RegularFile::Status::Ok;
}

// Longer names are cut at 20 bytes, and shorter ones are padded with zeros. A zero byte inside a
// name ends it when it is read back.
QByteArray ModelFile::nameField(const QByteArray& name) {
    QByteArray field(NameSize, '\0');
    std::memcpy(field.data(), name.constData(), size_t(qMin(name.size(), NameSize)));
    return field;
}

QByteArray ModelFile::nameFromField(const char* field, int size) {
    const int limit = qMin(size, NameSize);
    int n = 0;
    // A field with no zero byte is taken whole, at most 20 bytes.
    while (n < limit && field[n] != '\0')
        ++n;
    return QByteArray(field, n);
}

// "Café" gives 4 bytes, with é as 0xE9. A text containing any character above 0xFF goes through
// the local 8-bit encoding instead. Either result is cut to 20 bytes.
QByteArray ModelFile::nameBytes(const QString& text) {
    bool fitsByte = true;
    for (const QChar c : text)
        if (c.unicode() > 0xFF) {
            fitsByte = false;
            break;
        }
    QByteArray out;
    if (fitsByte) {
        out.reserve(text.size());
        for (const QChar c : text)
            out.append(char(c.unicode() & 0xFF));
    } else {
        out = text.toLocal8Bit();
    }
    return out.left(NameSize);
}

QString ModelFile::displayName(const QByteArray& bytes) { return QString::fromLocal8Bit(bytes); }
