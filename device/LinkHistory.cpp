/*
 * Keeps one process-wide record of the most recent Capacity link exchanges, guarded by one mutex.
 * begin() clears the ring and sets the time origin. record() stamps each exchange relative to that
 * origin and, once the ring is full, overwrites the oldest slot. exchanges() and dump() read the
 * ring back oldest first.
 */
#include "device/LinkHistory.h"

#include "platform/Clock.h"

LinkHistory& LinkHistory::instance() {
    static LinkHistory* history = new LinkHistory; // lives until the process ends
    return *history;
}

void LinkHistory::begin(const QString& what) {
    QMutexLocker lock(&m_mutex);
    m_what = what;
    m_startMs = Clock::instance()->nowMs();
    m_ring.clear();
    m_next = 0;
    m_total = 0;
}

void LinkHistory::record(const Exchange& exchange) {
    Exchange e = exchange;
    QMutexLocker lock(&m_mutex);
    // The time is taken under the lock, so it is always measured from the begin() that the ring
    // belongs to.
    e.ms = Clock::instance()->nowMs() - m_startMs;
    if (m_ring.size() < Capacity) {
        m_ring.append(e);
    } else {
        m_ring[m_next] = e;
        m_next = (m_next + 1) % Capacity;
    }
    ++m_total;
}

QList<LinkHistory::Exchange> LinkHistory::exchanges() const {
    QMutexLocker lock(&m_mutex);
    QList<Exchange> out;
    out.reserve(m_ring.size());
    for (int i = 0; i < m_ring.size(); ++i)
        out.append(m_ring.at((m_next + i) % m_ring.size()));
    return out;
}

QString LinkHistory::dump() const {
    QString what;
    qint64 total = 0;
    {
        QMutexLocker lock(&m_mutex);
        what = m_what;
        total = m_total;
    }
    const QList<Exchange> list = exchanges();
    QString out;
    if (what.isEmpty() && list.isEmpty())
        return QStringLiteral("no device operation in this run\n");
    out += QStringLiteral("operation: %1\n").arg(what.isEmpty() ? QStringLiteral("(link not opened)") : what);
    out += QStringLiteral("exchanges: %1").arg(total);
    // The total counts everything since begin(): with 600 recorded and 512 kept, the header says
    // the oldest 88 were not kept.
    if (total > list.size())
        out += QStringLiteral(" (the oldest %1 not kept)").arg(total - list.size());
    out += QLatin1Char('\n');
    for (const Exchange& e : list) {
        out += QStringLiteral("%1 ms %2 seq %3 cmd 0x%4 args %5 %6 %7 %8 -> %9\n")
                   .arg(e.ms, 7)
                   .arg(e.sent ? QStringLiteral("write") : QStringLiteral("read "))
                   .arg(e.seq)
                   .arg(e.words[0], 2, 16, QLatin1Char('0'))
                   .arg(e.words[1])
                   .arg(e.words[2])
                   .arg(e.words[3])
                   .arg(e.words[4])
                   .arg(e.result);
    }
    return out;
}
