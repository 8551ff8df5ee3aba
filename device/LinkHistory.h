#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QVector>

// The exchanges of the link since it was last opened (the last device
// operation), at most Capacity of them, oldest dropped first. Kept for the
// diagnostics bundle whether or not debug output is on.
class LinkHistory {
public:
    static constexpr int Capacity = 512;

    struct Exchange {
        qint64 ms = 0;      // clock time since the link was opened
        bool sent = false;  // true: command written, false: reply read
        quint32 seq = 0;    // sent: sequence number; read: the echoed one
        quint32 words[5] = {0, 0, 0, 0, 0}; // cmd/replyCmd and the four arguments
        int result = 0;     // bytes written or read, negative on failure
    };

    static LinkHistory& instance();

    // Starts a new operation: forgets the previous one.
    void begin(const QString& what);
    void record(const Exchange& exchange);
    // Each exchange as a line; the header names the operation and how many
    // older exchanges were dropped.
    QString dump() const;
    QList<Exchange> exchanges() const;

private:
    mutable QMutex m_mutex;
    QString m_what;
    qint64 m_startMs = 0;
    QVector<Exchange> m_ring;
    int m_next = 0;      // slot the next exchange goes to once the ring is full
    qint64 m_total = 0;  // exchanges recorded since begin()
};
