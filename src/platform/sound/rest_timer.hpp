#pragma once
// When the sound device may rest: once nothing has sounded for RestAfter. What sounds is what
// the audio callback reports (the time of its last buffer that was not quiet), and every
// wake-up from a rest, which brings a tone change to play: so a device that wakes plays for
// RestAfter at least before it rests again. Plain code, on the times it is given.

#include <chrono>

#include "platform/sound/tone_queue.hpp"

class RestTimer {
 public:
  // Longer than the briefing's pauses between its typed lines, so the device plays through
  // them; short enough that a prompt after a tone costs only a few milliseconds of processor
  // time before the device rests.
  static constexpr std::chrono::milliseconds RestAfter{600};

  explicit RestTimer(SoundClock::time_point start) : heard_(start) {}

  // Sound at the time; a time before the last one changes nothing.
  void Heard(SoundClock::time_point at);
  // When the device may rest if nothing sounds before.
  SoundClock::time_point RestAt() const { return heard_ + RestAfter; }

 private:
  SoundClock::time_point heard_;
};
