#include "platform/sound/tone_queue.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

SoundClock::time_point AtMs(int ms) {
  return SoundClock::time_point{} + std::chrono::hours(1) + std::chrono::milliseconds(ms);
}

TEST(ToneQueue, AFullQueueRefusesEventsButNeverLeavesAToneSounding) {
  // A tone off first, then tones on and off: the queue fills at a tone's start.
  ToneQueue queue;
  std::size_t accepted = 0;
  bool lastAcceptedOn = false;
  for (std::size_t i = 0; i < ToneQueue::Capacity * 2; ++i) {
    const int hertz = i % 2 == 0 ? 0 : 300;
    if (queue.Push({AtMs(static_cast<int>(i)), hertz})) {
      ++accepted;
      lastAcceptedOn = hertz > 0;
    }
  }
  EXPECT_EQ(accepted, ToneQueue::Capacity);
  EXPECT_FALSE(lastAcceptedOn);
  // With one place left a tone's start is refused and its end is taken.
  ToneQueue nearlyFull;
  for (std::size_t i = 0; i + 1 < ToneQueue::Capacity; ++i)
    ASSERT_TRUE(nearlyFull.Push({AtMs(0), 0}));
  EXPECT_FALSE(nearlyFull.Push({AtMs(1), 300}));
  EXPECT_TRUE(nearlyFull.Push({AtMs(1), 0}));
  EXPECT_FALSE(nearlyFull.Push({AtMs(2), 0}));
  nearlyFull.Pop();
  EXPECT_TRUE(nearlyFull.Push({AtMs(2), 0}));
}

TEST(ToneQueue, EventsCrossBetweenThreadsWholeAndInOrder) {
  // The game thread queues numbered tones as fast as it can while the callback takes them.
  ToneQueue queue;
  constexpr int kEvents = 200000;
  std::vector<int> taken;
  taken.reserve(kEvents);
  std::thread callback([&] {
    while (taken.size() < kEvents) {
      if (const ToneEvent* event = queue.Front()) {
        taken.push_back(event->Hertz);
        queue.Pop();
      }
    }
  });
  for (int hertz = 1; hertz <= kEvents;) {
    if (queue.Push({AtMs(hertz), hertz})) ++hertz;
  }
  callback.join();
  for (int i = 0; i < kEvents; ++i) ASSERT_EQ(taken[static_cast<std::size_t>(i)], i + 1);
}

}  // namespace
