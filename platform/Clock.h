#pragma once

#include <QtGlobal>

// Time source for every sleep and deadline of the device procedures.
// Production uses the wall clock; tests install a SimulatedClock so that
// 500 ms windows and 5 s erase polls cost no real time.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds since an arbitrary origin.
    virtual qint64 nowMs() const = 0;
    virtual void sleepMs(qint64 ms) = 0;

    // The process-wide clock (a SystemClock unless one was installed).
    static Clock* instance();
    // Installs a clock; the caller keeps ownership. nullptr restores the system clock.
    static void setInstance(Clock* clock);
};
