#pragma once

#include <QString>
#include <QThread>

// Checks that the transmitter is ready, reads and splits the model file into
// DataManager and decides whether the file's kind of transmitter matches.
class InputStartThread : public QThread {
    Q_OBJECT
public:
    explicit InputStartThread(const QString& path) : m_path(path) {}

signals:
    void sendProgress(int percent);
    void sendError(const QString& message);
    void sendCusse(const QString& message);
    void differentType(const QString& question);

protected:
    void run() override;

private:
    QString m_path;
};
