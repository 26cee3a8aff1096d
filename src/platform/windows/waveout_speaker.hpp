#pragma once
// The speaker through waveOut, the sound every Windows has (winmm, no DLL to ship). The
// device opens and plays on a thread of its own: ToneOn and ToneOff only queue a time-stamped
// event (the shared ToneQueue) that the thread renders to the sample (the shared
// ToneRenderer), so the game's thread never waits for sound. Where Windows has no wave output
// device (as under Wine on a machine without a sound card) the speaker is silent, at once and
// without a message; after a quiet while, or once its sound has played while the game waits for
// a key, the thread rests until the next tone change.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/sound/queued_speaker.hpp"

// The tone through the first wave output device, or a silent speaker where there is none.
std::unique_ptr<Speaker> OpenWaveOutSpeaker();

// Float samples (-1 to 1) as 16-bit PCM, clipped.
void PcmFromFloat(std::span<const float> samples, std::span<std::int16_t> pcm);

struct WaveLine;

class WaveOutSpeaker final : public QueuedSpeaker {
 public:
  static constexpr std::chrono::milliseconds ShutdownWait{200};

  WaveOutSpeaker();
  ~WaveOutSpeaker() override;
  WaveOutSpeaker(const WaveOutSpeaker&) = delete;
  WaveOutSpeaker& operator=(const WaveOutSpeaker&) = delete;

  // For tests: whether the device plays, or has closed (or never opened), within the time.
  bool WaitUntilPlaying(std::chrono::milliseconds timeout) const;
  bool WaitUntilClosed(std::chrono::milliseconds timeout) const;

 private:
  ToneLine& Line() override;
  void Wake() override;
  void RequestStop() override { Line().StopRequested = true; }
  void WaitForClose() override { WaitUntilClosed(ShutdownWait); }

  std::shared_ptr<WaveLine> line_;
};
