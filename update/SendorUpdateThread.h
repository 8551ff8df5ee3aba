#pragma once

#include <QByteArray>
#include <QThread>

#include <atomic>

class Deadline;

class QTimer;

// Writes a transmitter firmware release (internal image, optional external
// flash image) into the connected transmitter: update mode, erase, 256-byte
// blocks, CRC-16, external erase and blocks, CRC-32, reset. The outcome is
// one sendError or sendCusse; progress comes from a 2000 ms timer in the
// thread that constructed the object.
class SendorUpdateThread : public QThread {
    Q_OBJECT
public:
    // Both names are files inside DataManager's fileDirectory; the
    // constructor reads and deletes them.
    SendorUpdateThread(const QString& internalFileName, const QString& externalFileName,
                       QObject* parent = nullptr);

    static constexpr int BlockSize = 256;
    static constexpr quint32 ExternalBase = 0x80000;
    static constexpr int SectorSize = 0x10000;
    static constexpr quint32 UpdateLinkMode = 2;
    static constexpr int InternalBufferSize = 3000000;
    static constexpr int ExternalBufferSize = 10000000;
    static constexpr int ProgressIntervalMs = 2000;

    // Percent shown by the timer: never 100 (only success reports 100), -1
    // when there is nothing to divide by.
    static int progressPercent(int sent, int total);

signals:
    void sendProgress(int percent);
    void sendError(QString message);
    void sendCusse(QString message);

public slots:
    void onTimeSlot();

protected:
    void run() override;

private:
    // Reads one image file; false when it could not be read. A file larger
    // than maxSize is not read into memory (its size goes to *tooLarge).
    static bool consume(const QString& path, int maxSize, bool settle, QByteArray* image, qint64* tooLarge);
    // Writes one image in 256-byte blocks; false (after sendError) on a block without acknowledgement.
    bool writeBlocks(const QByteArray& image, quint32 firstAddress, quint32 target, const QString& failure);
    void failWith(const QString& message);
    // Sends the command block (with data when given) and waits for a report
    // within the step's deadline; a write that sent nothing is not waited for.
    void sendAndAwait(const unsigned char* data, const Deadline& deadline);

    QByteArray internalImage;
    QByteArray externalImage;
    std::atomic<int> totalBytes{0};
    std::atomic<int> sentBytes{0};

    bool internalReadable = false;
    bool externalNamed = false;
    bool externalReadable = false;
    qint64 internalTooLarge = 0;
    qint64 externalTooLarge = 0;
    QTimer* timer = nullptr;
};
