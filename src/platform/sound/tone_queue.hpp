#pragma once
// The speaker's tone changes on their way from the game thread to the audio callback: a
// lock-free queue of time-stamped events for one producer and one consumer. Neither side ever
// waits for the other; a full queue refuses an event.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>

using SoundClock = std::chrono::steady_clock;

struct ToneEvent {
  SoundClock::time_point At{};
  int Hertz = 0;  // 0 silences the speaker
};

class ToneQueue {
 public:
  static constexpr std::size_t Capacity = 256;

  // Game thread. False when the event found no room. A tone's start is refused unless its end
  // would still fit, so a full queue never leaves a tone sounding.
  bool Push(const ToneEvent& event);

  // Audio callback: the oldest event, if any; Pop removes it.
  const ToneEvent* Front() const;
  void Pop();
  bool Empty() const { return Front() == nullptr; }

 private:
  static_assert((Capacity & (Capacity - 1)) == 0, "the indices wrap with the capacity");
  std::array<ToneEvent, Capacity> events_{};
  alignas(64) std::atomic<std::size_t> read_{0};   // written by the consumer only
  alignas(64) std::atomic<std::size_t> write_{0};  // written by the producer only
};
