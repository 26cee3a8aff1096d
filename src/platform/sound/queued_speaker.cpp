#include "platform/sound/queued_speaker.hpp"

void QueuedSpeaker::Queue(int hertz) {
  ToneLine& line = Line();
  line.Idle.store(false, std::memory_order_relaxed);
  if (shutDown_ || !line.Playing.load(std::memory_order_acquire)) return;
  if (!line.Queue.Push(ToneEvent{SoundClock::now(), hertz})) return;
  sounding_ = hertz > 0;
  Wake();
}

void QueuedSpeaker::Shutdown() {
  if (shutDown_) return;
  if (sounding_) ToneOff();
  shutDown_ = true;
  RequestStop();
  Wake();
  WaitForClose();
}
