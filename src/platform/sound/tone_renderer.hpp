#pragma once
// The speaker's sound as samples: a square wave, switched by the events of a ToneQueue, each
// placed at its exact sample. The audio callback calls Render with the clock's time; the
// renderer plays the clock a fixed lag behind, so every event of a buffer is known before
// the buffer is rendered, however the callbacks fall. A tone keeps its length to the sample
// whatever the device does (a late callback, a clock a little fast or slow): the gaps take
// up the shifts. A 1 ms fade at each edge keeps short tones from clicking. Plain code: tests
// render into a buffer with a clock of their own.

#include <chrono>
#include <cstdint>
#include <span>

#include "platform/sound/tone_queue.hpp"

class ToneRenderer {
 public:
  static constexpr float Volume = 0.25f;
  static constexpr std::chrono::milliseconds Fade{1};
  // A tone that arrives later than this after its sample is applied at once, unheard.
  static constexpr std::chrono::milliseconds MaxLateness{100};

  // lag: how far the sound runs behind the clock; about two buffers of the audio device.
  ToneRenderer(ToneQueue& queue, int sampleRate, SoundClock::duration lag);

  // Fills the buffer with the sound of the period that begins lag before now; the period
  // follows on from the previous buffer's, drawn slowly towards the clock.
  void Render(std::span<float> samples, SoundClock::time_point now);

  // The device plays again after a rest in which no buffer was asked for: the next buffer's
  // period is placed afresh at the clock, however long the rest. Called between two Renders.
  void Resume() { following_ = false; }

  // No tone sounds, none is fading and none is waiting.
  bool Quiet() const;
  int FadeSamples() const { return fadeSamples_; }

 private:
  void FollowClock(SoundClock::time_point now);
  std::int64_t SampleAt(SoundClock::time_point at) const;
  std::int64_t SamplesIn(SoundClock::duration length) const;
  std::int64_t Place(const ToneEvent& event, std::int64_t earliest) const;
  void Apply(const ToneEvent& event, std::int64_t sample);
  void Synthesize(std::span<float> samples);

  ToneQueue& queue_;
  int sampleRate_;
  SoundClock::duration lag_;
  int fadeSamples_;

  // Where the stream stands: the first sample of the next buffer and the clock time it plays.
  bool following_ = false;
  std::int64_t rendered_ = 0;
  SoundClock::time_point bufferStart_{};

  // The last event applied: its sample and its time stamp.
  bool placedAny_ = false;
  std::int64_t lastSample_ = 0;
  SoundClock::time_point lastAt_{};

  // The wave: on or off, the frequency, the phase in units of 1/sampleRate of a period, and
  // the fade position from 0 (silent) to fadeSamples_ (full volume).
  bool sounding_ = false;
  int hertz_ = 0;
  int phase_ = 0;
  int fade_ = 0;
};
