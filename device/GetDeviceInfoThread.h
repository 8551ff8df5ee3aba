#pragma once

#include <QThread>

// Asks the connected transmitter who it is (versions, unique id, RF module,
// the linked receiver) and writes the answers as display texts into the
// device identity record of DataManager. Six exchanges, each with a 1000 ms
// deadline. Both end signals carry an empty text; the page words them.
class GetDeviceInfoThread : public QThread {
    Q_OBJECT
public:
    explicit GetDeviceInfoThread(bool sendEnd, QObject* parent = nullptr);

    static constexpr int StepDeadlineMs = 1000;

    // Display texts (public so that the pages and tests share one rule).
    static QString dottedPair(int first, int second);
    // "(b[2]+b[3]).(b[0]+b[1])" of a four-byte group, "---" when all four are 0xFF.
    static QString byteSumVersion(const uchar* group);
    static QString productIdText(const uchar* bytes4);
    // Reads a receiver product-ID list column: hexadecimal after a "0x"/"0X", decimal otherwise.
    static bool parseReceiverId(const QString& text, quint32* value);

signals:
    void sendError(QString message);
    void sendCusse(QString message);
    void sendProgress(int percent);

protected:
    void run() override;

private:
    void fail(quint32 pendingCmd);
    void endLink();

    bool sendEnd;
};
