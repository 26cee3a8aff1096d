#pragma once
// A speaker whose sound a thread of its own plays (SDL's callback, waveOut's thread): the game's
// thread only queues time-stamped tone changes and wakes that thread, and never waits for
// sound. Before the device plays, once it has stopped, and when the queue is full, tones go
// unheard. Plain code, shared by the native systems' speakers.

#include <atomic>
#include <optional>

#include "platform/sound/speaker.hpp"
#include "platform/sound/tone_queue.hpp"
#include "platform/sound/tone_renderer.hpp"

// What the game's thread and the playing thread share.
struct ToneLine {
  ToneQueue Queue;
  std::optional<ToneRenderer> Renderer;  // made once the device's format is known
  std::atomic<bool> Playing{false};
  std::atomic<bool> Idle{false};  // the game waits for a key, and has queued nothing since
  std::atomic<bool> StopRequested{false};
};

class QueuedSpeaker : public Speaker {
 public:
  void ToneOn(int hertz) final { Queue(hertz > 0 ? hertz : 0); }
  void ToneOff() final { Queue(0); }
  void Idle() final { Line().Idle.store(true, std::memory_order_relaxed); }
  // Ends a sounding tone, lets the queued sound play out and stops the playing thread, waiting
  // only a moment. Called when the terminal is restored; later tones are not played.
  void Shutdown() final;

 protected:
  virtual ToneLine& Line() = 0;
  // A tone change or the stop has come: the playing thread looks (a resting device plays again).
  virtual void Wake() = 0;
  // Sets the line's StopRequested, as the playing thread watches it.
  virtual void RequestStop() = 0;
  // Waits a moment for the playing thread to close the device.
  virtual void WaitForClose() = 0;

 private:
  void Queue(int hertz);

  bool sounding_ = false;  // the last tone queued is on
  bool shutDown_ = false;
};
