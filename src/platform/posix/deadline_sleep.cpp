/*
 * Sleeps to absolute deadlines in slices of at most 100 ms, calling the service function before
 * each slice.
 */
#include "platform/posix/deadline_sleep.hpp"

#include <sys/prctl.h>

#include <algorithm>
#include <ctime>

void UseFineTimerSlack() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void SleepTowards(std::chrono::steady_clock::time_point deadline) {
  // A signal that comes just before the sleep starts is acted on within this time.
  constexpr auto kSignalWait = std::chrono::milliseconds(100);
  const auto now = std::chrono::steady_clock::now();
  if (now >= deadline) return;
  const auto wake = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::min(deadline, now + kSignalWait).time_since_epoch());
  const timespec until{static_cast<time_t>(wake.count() / 1'000'000'000),
                       static_cast<long>(wake.count() % 1'000'000'000)};
  // The wake time is a point on the clock, so time lost before this call does not lengthen the
  // wait. A signal may end it early; SleepUntil then goes round again.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

void SleepUntil(std::chrono::steady_clock::time_point deadline,
                const std::function<void()>& service) {
  for (;;) {
    service();
    if (std::chrono::steady_clock::now() >= deadline) return;
    SleepTowards(deadline);
  }
}
