#pragma once

#include "device/HidTransport.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>

// The six words of every output report, in wire order.
struct CommandBlock {
    quint32 seq = 2;
    quint32 cmd = 0;
    quint32 arg1 = 0;
    quint32 arg2 = 0;
    quint32 arg3 = 0;
    quint32 arg4 = 0;
};

// Single owner of the HID handle. Callers fill `block`, send, receive once,
// and inspect the reply fields; the retry-until-deadline loop is theirs.
class USBManager : public QObject {
    Q_OBJECT
public:
    static constexpr int ReportSize = 281; // report id + 280 bytes
    static constexpr int DataSize = 256;
    static constexpr quint32 SeqFirst = 2;
    static constexpr quint32 SeqLast = 100000;
    static constexpr int ReceiveTimeoutMs = 100;
    static constexpr int DeadLinkPauseMs = 10;

    static USBManager* getInstance();
    ~USBManager() override;

    void openDevice();
    void openDevice(const QString& vid, const QString& pid);
    // Releases the enumeration and the handle. A handle that a send or
    // receive of another thread is using at that moment is closed as soon
    // as that call returns, never under it.
    void closeDevice();
    // Whether a handle is held (open, or logically closed by a failed write).
    bool hasHandle() const;

    int writeCommand(CommandBlock command);
    int writeCommand() { return writeCommand(block); }
    int writeCommandData(CommandBlock command, const unsigned char* data);
    int writeCommandData(const unsigned char* data) { return writeCommandData(block, data); }

    void getCommand();
    // Waits for a report, but never longer than timeoutMs (the caller's
    // remaining step time) so that a silent device cannot hang a worker.
    void getCommandBlocking(int timeoutMs);
    void getCommandData();

    // Fills cmd and the four arguments of the command block.
    void setCommand(quint32 cmd, quint32 arg1 = 0, quint32 arg2 = 0, quint32 arg3 = 0, quint32 arg4 = 0);


    QString vid;
    QString pid;
    QList<HidDeviceInfo> enumeration;
    CommandBlock block;
    quint32 replyCmd = 0;
    quint32 replyArg1 = 0;
    quint32 replyArg2 = 0;
    quint32 replyArg3 = 0;
    quint32 replyArg4 = 0;
    std::array<unsigned char, DataSize> replyData{};
    // Link usable. Atomic: the GUI thread marks the link closed on removal
    // while a worker may be testing it.
    std::atomic<bool> isOpen{false};

    // Builds the 281-byte output report for a block and data (nullptr = zeros).
    static QByteArray buildReport(const CommandBlock& command, const unsigned char* data);

private:
    USBManager();
    int send(const CommandBlock& command, const unsigned char* data);
    int receive(int timeoutMs, bool withData);
    // The handle for one transport call (nullptr when the link is closed or
    // held by another thread's worker); every non-null result is returned
    // with releaseHandle once the call is over.
    HidHandle acquireHandle();
    void releaseHandle();
    void dropHandleLocked();

    mutable QMutex m_handleMutex;
    HidHandle m_device = nullptr;
    int m_handleUsers = 0;
    QList<HidHandle> m_closeWhenIdle;
};
