/*
 * Gives one monotonic timeline in microseconds, so a deadline worked out from nowUs can go
 * straight to sleepUntilUs. beginTimerPeriod and endTimerPeriod work as a pair through
 * savedSlackNs_, where -1 means there is nothing to restore.
 */
#include "platform/system_clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <ctime>

namespace platform {

uint64_t SystemClock::nowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Wraps to 0 after 4,294,967,295 ms, about 49.7 days.
uint32_t SystemClock::nowMs() { return static_cast<uint32_t>(nowUs() / 1000u); }

void SystemClock::sleepUntilUs(uint64_t us) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(us / 1000000u);
  ts.tv_nsec = static_cast<long>(us % 1000000u) * 1000;
  // The deadline is absolute, so a sleep broken by a signal resumes toward the same moment.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

void SystemClock::relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

uint32_t SystemClock::wallSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }

void SystemClock::beginTimerPeriod() {
  int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  if (slack < 0) return;
  savedSlackNs_ = slack;
  prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
}

void SystemClock::endTimerPeriod() {
  if (savedSlackNs_ < 0) return;
  prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(savedSlackNs_), 0, 0, 0);
  savedSlackNs_ = -1;
}

}  // namespace platform
