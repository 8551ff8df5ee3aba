#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// The running instance listens under the guard's name; a second start that
// finds the guard taken knocks there instead of leaving silently, and the
// running instance brings its window to the front.
class InstanceMessenger : public QObject {
    Q_OBJECT
public:
    explicit InstanceMessenger(QObject* parent = nullptr);
    ~InstanceMessenger() override;

    // The holder of the guard: starts listening (a stale name left by a
    // crashed or restarting instance is taken over).
    bool listen(const QString& guardKey);
    void close();
    bool isListening() const;

    // The second start: asks the running instance to show itself; false
    // when nobody answered within timeoutMs.
    static bool notifyRunning(const QString& guardKey, int timeoutMs = 2000);

    // The local socket name derived from the guard's key.
    static QString serverName(const QString& guardKey);

signals:
    void activationRequested();

private:
    void onNewConnection();

    QLocalServer* m_server;
};
