#include "platform/SystemClock.h"

#include <chrono>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

SystemClock::SystemClock() { m_timer.start(); }

qint64 SystemClock::nowMs() const { return m_timer.elapsed(); }

void SystemClock::sleepMs(qint64 ms) {
    if (ms <= 0)
        return;
    // The link's pacing adds up over tens of thousands of sends, and the
    // scheduler wakes sleepers late (half a millisecond and more on virtual
    // machines): sleep to just before the deadline, then yield until it.
    using clock = std::chrono::steady_clock;
#ifdef __linux__
    thread_local bool slackSet = false;
    if (!slackSet) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        slackSet = true;
    }
#endif
    const auto deadline = clock::now() + std::chrono::milliseconds(ms);
    constexpr auto margin = std::chrono::microseconds(1000);
    if (std::chrono::milliseconds(ms) > margin)
        std::this_thread::sleep_until(deadline - margin);
    while (clock::now() < deadline)
        std::this_thread::yield();
}
