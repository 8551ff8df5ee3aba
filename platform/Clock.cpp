/*
 * Holds the installed clock in an atomic pointer; instance() falls back to a function-local
 * SystemClock built on first use.
 */
#include "platform/Clock.h"

#include "platform/SystemClock.h"

#include <atomic>

namespace {
SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}
std::atomic<Clock*> g_clock{nullptr};
} // namespace

Clock* Clock::instance() {
    Clock* c = g_clock.load();
    return c ? c : &systemClock();
}

void Clock::setInstance(Clock* clock) { g_clock.store(clock); }
