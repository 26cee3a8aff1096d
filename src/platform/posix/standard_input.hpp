#pragma once
// Standard input as the POSIX text devices wait for it: in poll, on the input and on the
// signals' wake-up pipe, so a signal wakes the wait and nothing spins.

#include "platform/text/key_reader.hpp"

class StandardInput final : public InputSource {
 public:
  Came Wait(int milliseconds, std::vector<std::uint8_t>& bytes,
            std::vector<KeyEvent>& keys) override;
  // Whether standard input has hung up (the terminal closed), without waiting and without
  // taking a key: keys waiting are left for the next read.
  static bool HungUp();
};
