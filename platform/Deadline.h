#pragma once

#include "platform/Clock.h"

// A step deadline measured on the process clock, the poll-until-reply
// loops' "time elapsed since the start is below the step deadline".
class Deadline {
public:
    explicit Deadline(qint64 ms) : m_start(Clock::instance()->nowMs()), m_ms(ms) {}
    qint64 elapsed() const { return Clock::instance()->nowMs() - m_start; }
    bool expired() const { return elapsed() >= m_ms; }
    qint64 remaining() const {
        const qint64 r = m_ms - elapsed();
        return r > 0 ? r : 0;
    }

private:
    qint64 m_start;
    qint64 m_ms;
};
