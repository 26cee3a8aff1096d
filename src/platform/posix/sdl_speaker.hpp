#pragma once
// The speaker through SDL2's audio. The device starts in a background thread, since a sound
// server that does not answer can hold SDL's start-up for half a minute; until it plays, and
// where there is no device at all, the speaker is silent, without a message or a delay.
// ToneOn and ToneOff only queue a time-stamped event for the audio callback and never wait.
// After a quiet while, or once its sound has played while the game waits for a key, the device
// rests, costing nothing; the next tone change wakes it.

#include <chrono>
#include <memory>

#include "platform/sound/queued_speaker.hpp"

struct SoundSettings {
  int SampleRate = 48000;
  // A power of two: SDL 2.26's dummy driver rounds other sizes up to one, and then asks the
  // callback to fill more than the buffer it gave holds.
  int BufferSamples = 512;
};

// What the speaker, its start-up thread and the audio callback share.
struct SoundLine;

class SdlSpeaker final : public QueuedSpeaker {
 public:
  // How long Shutdown waits for the device to close before leaving it to close on its own.
  static constexpr std::chrono::milliseconds ShutdownWait{200};

  explicit SdlSpeaker(SoundSettings settings = {});
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  // For tests: whether the device plays, rests (after a quiet while), or has closed, within
  // the time.
  bool WaitUntilPlaying(std::chrono::milliseconds timeout) const;
  bool WaitUntilResting(std::chrono::milliseconds timeout) const;
  bool WaitUntilClosed(std::chrono::milliseconds timeout) const;

 private:
  ToneLine& Line() override;
  void Wake() override;
  void RequestStop() override;
  void WaitForClose() override { WaitUntilClosed(ShutdownWait); }

  std::shared_ptr<SoundLine> line_;
};
