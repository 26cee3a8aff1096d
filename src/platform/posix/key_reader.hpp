#pragma once
// Keys from standard input for the POSIX text devices (the real terminal and plain text): one
// loop that waits in poll on the input and on the signals' wake-up pipe, never spinning and
// using no processor time while it waits, and decodes what arrives (KeyInput). A sequence left
// unfinished for as long as the decoder waits is decided (a lone Esc is the Esc key after the
// single key's wait; a terminal string's body may pause longer).

#include <deque>
#include <functional>
#include <optional>

#include "console/key_event.hpp"
#include "platform/text/key_input.hpp"

class KeyReader {
 public:
  // Utf8 decodes typed characters from UTF-8; fromKeyFile reads the input as a key file.
  KeyReader(bool utf8, bool fromKeyFile) : input_(utf8, fromKeyFile) {}

  // The next key. `service` runs before every wait and after every wake-up, to act on the
  // signals that arrived (it may end the run). Empty once the input has ended (a file's end, a
  // closed pipe or terminal, a read error) and every key it held has been taken.
  std::optional<KeyEvent> Next(const std::function<void()>& service);
  // Whether a key, or a part of one, has come that Next has not given, without waiting; what
  // has come is taken. `service` runs first, as for Next.
  bool Arrived(const std::function<void()>& service);
  // Whether standard input has hung up (the terminal closed), without waiting and without
  // taking a key: keys waiting are left for the next read.
  static bool HungUp();

 private:
  void Read();

  KeyInput input_;
  std::deque<KeyEvent> keys_;
  bool ended_ = false;
};
