#pragma once
// Keys for the text devices (the real terminal, plain text): one loop that waits on the system's
// input, never spinning and using no processor time while it waits, and decodes what arrives
// (KeyInput). A sequence left unfinished for KeyDecoder::SequenceWaitMs is decided (a lone Esc
// is the Esc key). The waiting itself is the system's (InputSource).

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "console/key_event.hpp"
#include "platform/text/key_input.hpp"

// Where a system's text device waits for its input.
class InputSource {
 public:
  virtual ~InputSource() = default;
  enum class Came : std::uint8_t {
    Input,  // something came, or the wait was woken early (a signal): look again
    Quiet,  // the time ran out with nothing
    End,    // the input has ended (a file's end, a closed pipe or terminal, a read error)
  };
  // Waits at most `milliseconds` (-1: until something comes; 0: only a look) and appends what
  // came: bytes to decode, or keys the system decoded itself (a console's key records).
  virtual Came Wait(int milliseconds, std::vector<std::uint8_t>& bytes,
                    std::vector<KeyEvent>& keys) = 0;
};

class KeyReader {
 public:
  // Utf8 decodes typed characters from UTF-8; fromKeyFile reads the input as a key file.
  KeyReader(bool utf8, bool fromKeyFile, InputSource& source)
      : input_(utf8, fromKeyFile), source_(source) {}

  // The next key. `service` runs before every wait and after every wake-up, to act on what the
  // system said meanwhile (it may end the run). Empty once the input has ended and every key it
  // held has been taken.
  std::optional<KeyEvent> Next(const std::function<void()>& service);
  // Whether a key, or a part of one, has come that Next has not given, without waiting; what
  // has come is taken. `service` runs first, as for Next.
  bool Arrived(const std::function<void()>& service);

 private:
  void Wait(int milliseconds);

  KeyInput input_;
  InputSource& source_;
  std::deque<KeyEvent> keys_;
  bool ended_ = false;
};
