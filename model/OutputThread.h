#pragma once

#include <QString>
#include <QThread>

// Copies the models of the export list (and, when every model is chosen, the
// system data) out of the transmitter into a model file.
class OutputThread : public QThread {
    Q_OBJECT
public:
    explicit OutputThread(const QString& path) : m_path(path) {}

signals:
    void sendProgress(int percent);
    void sendError(const QString& message);
    void sendCusse(const QString& message);

protected:
    void run() override;

private:
    QString m_path;
};
