#pragma once

#include <QThread>

// Reads the transmitter's model directory (names per slot, display order)
// and its capacity into DataManager.
class GetOutPutListThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

signals:
    void sendProgress(int percent);
    void sendError(const QString& message);
    void sendCusse(const QString& message);

protected:
    void run() override;
};
