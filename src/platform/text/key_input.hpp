#pragma once
// The keys a text device reads: a terminal's bytes decoded to DOS keys, or the bytes of a key
// file (any input that is not a terminal). In a key file a line feed, alone or after a carriage
// return, is one Enter, so a file from any editor plays the same game.

#include <cstdint>
#include <vector>

#include "console/key_event.hpp"
#include "platform/text/key_decoder.hpp"

class KeyInput {
 public:
  KeyInput(bool utf8, bool fromKeyFile) : decoder_(utf8, !fromKeyFile), fromKeyFile_(fromKeyFile) {}

  // Takes one byte; every key it completes is appended to keys.
  void Feed(std::uint8_t byte, std::vector<KeyEvent>& keys);
  // No byte came for WaitMs, or none will come: what is held is decided.
  void Timeout(std::vector<KeyEvent>& keys) { decoder_.Timeout(keys); }
  bool Waiting() const { return decoder_.Waiting(); }
  // While Waiting, how long to wait for the next byte: longer inside a terminal string.
  int WaitMs() const { return decoder_.WaitMs(); }

 private:
  KeyDecoder decoder_;
  bool fromKeyFile_;
  bool afterCarriageReturn_ = false;
};
