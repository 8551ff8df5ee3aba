#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

// One model's entry in a model file's index.
struct ModelFileRecord {
    QByteArray name;       // at most 20 bytes, no zero byte
    quint32 slot = 0;
    quint32 nameLength = 0; // carried from the transmitter, not interpreted
    quint32 offset = 0;
    quint32 length = 0;
};

// The model file (".kvdll"): model data, system data, then a 3624-byte index
// (24-byte header and 100 records of 36 bytes), all integers little-endian.
// The one place that writes and reads these bytes.
class ModelFile {
public:
    static constexpr int IndexSize = 3624;
    static constexpr int HeaderSize = 24;
    static constexpr int RecordSize = 36;
    static constexpr int MaxModels = 100;
    static constexpr qint64 MaxFileSize = qint64(1) << 30; // larger files are refused either way
    static constexpr int NameSize = 20;

    enum class ReadResult { Ok, CannotOpen, Malformed };

    quint32 productId = 0;
    quint32 layoutA = 0;
    quint32 layoutB = 0;
    quint32 layoutC = 0;
    QByteArray modelData;  // every byte before the system data
    QByteArray systemData; // empty when the file holds none
    QVector<ModelFileRecord> records; // the model count is records.size()

    // Length of every model as the import takes it: record 0's length (0 without records).
    qint32 modelLength() const;
    // Model k's bytes: modelLength() bytes at k × modelLength() of the model data.
    QByteArray model(int k) const;

    // The index (3624 bytes); empty when there are more than 100 records.
    QByteArray index() const;
    // Model data, system data and index; empty when the content cannot be a model file.
    QByteArray serialize() const;
    // Decodes untrusted bytes. False, with *out untouched, when they are not a
    // model file: shorter than the index, more than 100 models, lengths that do
    // not fit, record 0's length beyond the signed 32-bit range.
    static bool parse(const QByteArray& bytes, ModelFile* out);

    static ReadResult readFile(const QString& path, ModelFile* out);
    // Replaces the file at path only when the whole content is written; a
    // failure leaves no file, or the previous one untouched.
    bool writeFile(const QString& path, QString* error = nullptr) const;

    // The 20-byte zero-filled name field for name bytes (cut at 20).
    static QByteArray nameField(const QByteArray& name);
    // Name bytes of a field: up to the first zero byte, at most 20.
    static QByteArray nameFromField(const char* field, int size);
    // Name bytes for a name given as text: one byte per character (its low
    // 8 bits) when every character fits a byte, else the local 8-bit encoding.
    static QByteArray nameBytes(const QString& text);
    // Text for display of name bytes (local 8-bit).
    static QString displayName(const QByteArray& bytes);
};
