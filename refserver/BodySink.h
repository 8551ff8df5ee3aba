#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

class QFile;

// Receives a request body as it arrives, so that large uploads never sit in
// memory as a whole. write() returning false marks the body as rejected; the
// connection still reads (and drops) the rest so that the reply can be sent.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual bool write(const char* data, qint64 size) = 0;
    // Called once after the last byte; false when the body is unusable.
    virtual bool finish() = 0;
    virtual QString error() const { return QString(); }
};

// Keeps a small body in memory, up to a limit.
class MemorySink : public BodySink {
public:
    explicit MemorySink(qint64 limit) : m_limit(limit) {}
    bool write(const char* data, qint64 size) override;
    bool finish() override { return !m_overflow; }
    QString error() const override;
    QByteArray data() const { return m_data; }

private:
    qint64 m_limit;
    QByteArray m_data;
    bool m_overflow = false;
};

// Parses multipart/form-data incrementally. File parts are written to files
// in spoolDir; field parts are kept in memory (small).
class MultipartSink : public BodySink {
public:
    struct Part {
        QString name;
        QString fileName;    // empty for plain fields
        QByteArray contentType;
        QByteArray value;    // fields only
        QString spoolPath;   // file parts only
        qint64 size = 0;
    };

    MultipartSink(const QByteArray& boundary, const QString& spoolDir);
    ~MultipartSink() override; // removes spooled files nobody claimed

    bool write(const char* data, qint64 size) override;
    bool finish() override;
    QString error() const override { return m_error; }

    const QVector<Part>& parts() const { return m_parts; }
    // Moves a spooled file part to its final place; the sink forgets it.
    bool claim(int index, const QString& destination);

    static QByteArray boundaryFrom(const QByteArray& contentType);

private:
    enum State { Preamble, AfterBoundary, Headers, Data, Done, Failed };
    bool fail(const QString& why);
    bool emitData(const char* data, qint64 size);
    bool startPart(const QByteArray& headerBlock);
    void endPart();

    QByteArray m_dashBoundary; // "--" + boundary
    QByteArray m_delimiter;    // "\r\n--" + boundary
    QString m_spoolDir;
    State m_state = Preamble;
    QByteArray m_buf;
    QVector<Part> m_parts;
    std::unique_ptr<QFile> m_file;
    QString m_error;
    int m_spoolCounter = 0;
};
