#pragma once
// Turns the bytes a terminal sends into DOS keys: printable characters as typed, control keys
// as their DOS bytes, and cursor and function keys as extended keys with their scan codes.
// Plain code with no terminal in it, so tests feed it byte sequences directly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_event.hpp"

class KeyDecoder {
 public:
  // How long the rest of an escape sequence may take to arrive, in milliseconds: the single
  // key's wait, after which a lone Esc is the Esc key.
  static constexpr int SequenceWaitMs = 100;
  // How long a terminal string's body (a title, a terminal's answer) may pause before it is
  // dropped: generous, so that a string a slow link brings in pieces types nothing.
  static constexpr int StringWaitMs = 1000;
  // How soon more bytes must follow ESC P or ESC X to open a DCS or SOS string: a terminal sends
  // a string in one burst, and Alt-P or Alt-X as those two bytes alone.
  static constexpr int BurstWaitMs = 10;
  // The most bytes a string's body holds; after them it ends and the bytes decode as keys.
  static constexpr std::size_t LongestString = std::size_t{1} << 20;

  // Utf8 decodes non-ASCII characters to their code page 437 bytes; otherwise they are ignored.
  // Timed: the bytes come from a terminal, whose pauses tell a DCS or SOS string from Alt-P or
  // Alt-X; a key file has no pauses, and there ESC P and ESC X are always Alt-P and Alt-X.
  explicit KeyDecoder(bool utf8 = true, bool timed = true) : utf8_(utf8), timed_(timed) {}

  // Takes one byte; every key it completes is appended to keys.
  void Feed(std::uint8_t byte, std::vector<KeyEvent>& keys);
  // The terminal stayed quiet for WaitMs: a lone Esc is the Esc key, ESC P and ESC X are
  // Alt-P and Alt-X, and an unfinished sequence, string or character is dropped.
  void Timeout(std::vector<KeyEvent>& keys);
  // Whether bytes are held waiting for the rest of a sequence.
  bool Waiting() const { return state_ != State::Ground; }
  // While Waiting, how long the reader waits for the next byte before Timeout.
  int WaitMs() const;

 private:
  enum class State {
    Ground,
    Escape,
    StringOrAlt,  // ESC P or ESC X: a string if more bytes follow at once, else an Alt key
    Csi,
    LinuxFunction,
    Ss3,
    Utf8,
    Swallow,
    String,
    StringEscape
  };

  void FeedGround(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void FeedEscape(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void FeedCsi(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void FeedSs3(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void FeedUtf8(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void OpenString();
  void FeedString(std::uint8_t byte);
  bool StartUtf8(std::uint8_t byte);
  void OpenC1(char32_t control);
  void FinishCsi(std::uint8_t final, std::vector<KeyEvent>& keys);

  bool utf8_;
  bool timed_;
  State state_ = State::Ground;
  std::uint8_t escaped_ = 0;  // the P or X after ESC, while it may open a string
  std::size_t stringLength_ = 0;
  std::string parameters_;
  char32_t codePoint_ = 0;
  int continuationBytesLeft_ = 0;
  char32_t smallestCodePoint_ = 0;
  std::uint8_t stringLead_ = 0;  // the lead byte of the UTF-8 character a string is inside
};
