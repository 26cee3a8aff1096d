#include "platform/sound/rest_timer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

const SoundClock::time_point kStart = SoundClock::time_point{} + std::chrono::hours(1);

SoundClock::time_point AtMs(int ms) {
  return kStart + std::chrono::milliseconds(ms);
}

TEST(RestTimer, TheDeviceRestsOnceNothingHasSoundedForTheRestTime) {
  static_assert(RestTimer::RestAfter == std::chrono::milliseconds(600));
  struct Case {
    const char* Name;
    std::vector<int> HeardMs;  // in the order they are reported
    int RestAtMs;
  };
  const Case cases[] = {
      {"nothing sounds after the device starts", {}, 600},
      {"the last sound counts", {100, 250, 1000}, 1600},
      // The callback's report comes after a wake-up that found sound pending, or that
      // brought a tone change the callback has not rendered yet.
      {"an older report after a wake-up changes nothing", {2000, 1990}, 2600},
  };
  for (const auto& timing : cases) {
    SCOPED_TRACE(timing.Name);
    RestTimer timer(kStart);
    for (const int ms : timing.HeardMs) timer.Heard(AtMs(ms));
    EXPECT_EQ(timer.RestAt(), AtMs(timing.RestAtMs));
  }
}

}  // namespace
