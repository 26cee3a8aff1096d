#pragma once
// The deadlines of the console's delays, on a monotonic clock: plain code that every device
// paces its delays by (the terminal, plain text, the page), kept here beside the console whose
// DelayMs it serves. Back-to-back delays chain: each ends its length after the previous
// deadline, not after the moment it was asked for, so the time spent drawing between them does
// not add up and a typed-out text takes its nominal time. A key or line read restarts the chain
// (the next delay counts from the moment it starts), so a pause never makes the text after it
// rush; so does a delay that starts far behind its chain, after the program was stopped or the
// terminal could not take output.

#include <chrono>

class DelayChain {
 public:
  using Clock = std::chrono::steady_clock;
  // How far behind its deadline a delay may start and still be chained: the next ones then
  // return early until the chain has caught up.
  static constexpr std::chrono::milliseconds MaxLag{100};

  // The moment a delay of the length, asked for at now, ends. The terminal calls it once a delay.
  Clock::time_point Next(Clock::time_point now, std::chrono::milliseconds length);
  // Called by every key read; the next delay starts a new chain.
  void Restart() { chained_ = false; }

 private:
  bool chained_ = false;
  Clock::time_point deadline_{};
};
