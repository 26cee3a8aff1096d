/*
 * Passes events through a ring whose two indices only count up: equal means empty, Capacity apart
 * means full.
 */
#include "platform/sound/tone_queue.hpp"

bool ToneQueue::Push(const ToneEvent& event) {
  const std::size_t write = write_.load(std::memory_order_relaxed);
  const std::size_t used = write - read_.load(std::memory_order_acquire);
  // With 255 of 256 slots used, an end still fits but a start is refused.
  const std::size_t needed = event.Hertz > 0 ? 2 : 1;
  if (Capacity - used < needed) return false;
  events_[write % Capacity] = event;
  // Stored after the event, so the consumer never sees a half-written slot.
  write_.store(write + 1, std::memory_order_release);
  return true;
}

const ToneEvent* ToneQueue::Front() const {
  const std::size_t read = read_.load(std::memory_order_relaxed);
  if (read == write_.load(std::memory_order_acquire)) return nullptr;
  return &events_[read % Capacity];
}

void ToneQueue::Pop() {
  read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}
