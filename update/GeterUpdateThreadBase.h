#pragma once

#include <QByteArray>
#include <QThread>

#include <array>
#include <atomic>

class QTimer;

// The receiver update procedure shared by the normal and the forced update:
// link mode, start, firmware information, 256-byte blocks with a check byte,
// finish, then status polls until the receiver reports its outcome. The
// subclasses differ only in the link-mode step.
class GeterUpdateThreadBase : public QThread {
    Q_OBJECT
public:
    static constexpr int BlockSize = 256;
    static constexpr int LinkWindowMs = 500;
    static constexpr int BlockWindowMs = 10000;
    static constexpr int PollLimit = 500;
    static constexpr int ProgressIntervalMs = 1000;

    // "0x1A2B"/"0X1A2B" (hexadecimal after the first two characters) or decimal; 0 when unreadable.
    static quint32 numberFromText(const QString& text);
    // Major and minor of "X.Y"; a missing or unreadable part is 0.
    static void splitVersion(const QString& text, int* major, int* minor);
    // The 256-byte firmware-information block of command 0x70.
    static std::array<unsigned char, 256> informationBlock(quint32 valueA, quint32 valueB, int major,
                                                           int minor);
    // The complement of the 8-bit sum of the block's bytes.
    static quint8 checkByte(const unsigned char* data, int length);

    // Reads and deletes the firmware file (inside DataManager's fileDirectory)
    // and starts the 1000 ms progress timer.
    GeterUpdateThreadBase(const QString& fileName, const QString& textA, const QString& textB,
                          const QString& version, QObject* parent = nullptr);

signals:
    void sendProgress(int percent);
    void sendError(QString message);
    void sendCusse(QString message);

public slots:
    void onTimeSlot();

protected:
    void run() override;

    enum class LinkResult { Ready, Refused, NoReply };
    // One 500 ms window of the link-mode step.
    LinkResult linkModeWindow(bool clearBeforeWrite);
    // The subclass's link-mode step; false when it has already emitted the final signal.
    virtual bool enterLinkMode() = 0;
    // Ends the link-mode step on the result of its last window: true when
    // ready; without a reply it fails with noReplyMessage.
    bool endLinkMode(LinkResult result, const QString& noReplyMessage);
    // Name used in the exit log line.
    virtual const char* logName() const = 0;
    void exitUpdate();
    // Sends the command block (with data when given) whose reply is not examined.
    int sendUnanswered(const unsigned char* data = nullptr);
    void failWith(const QString& message);

    QByteArray image;
    std::atomic<int> pollCounter{0};
    QString textA;
    QString textB;
    QString versionText;
    std::atomic<int> bytesSent{0};
    QTimer* timer = nullptr;
};
