/*
 * Computes each delay's end from the previous deadline while the chain holds.
 */
#include "console/delay_chain.hpp"

DelayChain::Clock::time_point DelayChain::Next(Clock::time_point now,
                                               std::chrono::milliseconds length) {
  // A start exactly MaxLag late still chains; only a later one resets the deadline to now.
  if (!chained_ || now - deadline_ > MaxLag) deadline_ = now;
  deadline_ += length;
  chained_ = true;
  return deadline_;
}
