#pragma once

#include <QThread>

// Writes the mapped models of the model file in DataManager (and possibly
// its system data) into the transmitter, names them and has them stored.
class InputThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

signals:
    void sendError(const QString& message);
    void sendCusse(const QString& message);
    void sendProgress(int percent);

protected:
    void run() override;
};
