#pragma once
// Wakes a thread that sleeps until something changes, from threads that must never wait (the
// game's, as it queues a tone change). The sleeper marks itself asleep, then looks at what it
// waits for, then sleeps; a changer makes its change, then calls Notify, which writes to an
// eventfd only when the sleeper is marked. A fence on each side between the write and the read
// makes the sleeper see the change or the changer see the mark, and the eventfd keeps a write
// made before the sleep begins: no wake-up is ever lost, and none costs a changer more than a
// write that does not block.

#include <atomic>

class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  // False where no eventfd could be had: then nobody may sleep on it.
  bool Works() const { return fd_ >= 0; }

  // Any thread, after making a change that the sleeper may wait for; never blocks.
  void Notify();

  // The sleeper: PrepareToSleep, then look at what it waits for; if nothing has come, Sleep,
  // which returns once notified; then StopSleeping.
  void PrepareToSleep();
  void Sleep();
  void StopSleeping();

 private:
  int fd_;
  std::atomic<bool> asleep_{false};
};
