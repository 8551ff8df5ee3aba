#include "platform/SystemClock.h"

#include <chrono>
#include <thread>

#ifdef __linux__
#include <cerrno>
#include <ctime>
#include <sys/prctl.h>
#endif

SystemClock::SystemClock() { m_timer.start(); }

qint64 SystemClock::nowMs() const { return m_timer.elapsed(); }

void SystemClock::sleepMs(qint64 ms) {
    if (ms <= 0)
        return;
#ifdef __linux__
    // The link's pacing adds up over tens of thousands of sends: sleep to an
    // absolute deadline with a small timer slack, so the kernel neither
    // batches the wake-up late nor does the thread burn its slice waiting.
    thread_local bool slackSet = false;
    if (!slackSet) {
        prctl(PR_SET_TIMERSLACK, 10000UL, 0UL, 0UL, 0UL); // 10 us
        slackSet = true;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#endif
}
