#pragma once

#include "platform/Clock.h"

#include <atomic>

// Virtual time: sleeping advances the clock instantly. Shared safely between
// the test thread, a worker thread and the virtual transmitter.
class SimulatedClock : public Clock {
public:
    explicit SimulatedClock(qint64 startMs = 0) : m_now(startMs) {}
    qint64 nowMs() const override { return m_now.load(); }
    void sleepMs(qint64 ms) override { advance(ms); }
    void advance(qint64 ms) {
        if (ms > 0)
            m_now.fetch_add(ms);
    }

private:
    std::atomic<qint64> m_now;
};
