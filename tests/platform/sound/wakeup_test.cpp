#include "platform/sound/wakeup.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(Wakeup, ASleeperWokenThousandsOfTimesNeverMissesAChange) {
  // The changer makes each change as soon as the one before is taken, so that it races the
  // sleeper going back to sleep every time. A lost wake-up leaves a change untaken.
  constexpr int kChanges = 20000;
  Wakeup wake;
  ASSERT_TRUE(wake.Works());
  std::atomic<int> made{0};
  std::atomic<int> taken{0};
  std::thread sleeper([&] {
    while (taken.load(std::memory_order_relaxed) < kChanges) {
      wake.PrepareToSleep();
      if (made.load(std::memory_order_acquire) == taken.load(std::memory_order_relaxed)) {
        wake.Sleep();
      }
      wake.StopSleeping();
      taken.store(made.load(std::memory_order_acquire), std::memory_order_release);
    }
  });
  int lostAt = 0;
  for (int change = 1; change <= kChanges && lostAt == 0; ++change) {
    made.store(change, std::memory_order_release);
    wake.Notify();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (taken.load(std::memory_order_acquire) < change) {
      if (std::chrono::steady_clock::now() > until) {
        lostAt = change;
        made.store(kChanges, std::memory_order_release);  // lets the sleeper finish
        wake.Notify();
        break;
      }
      std::this_thread::yield();
    }
  }
  sleeper.join();
  EXPECT_EQ(lostAt, 0);
}

}  // namespace
