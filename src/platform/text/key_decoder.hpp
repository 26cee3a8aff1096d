#pragma once
// Turns the bytes a terminal sends into DOS keys: printable characters as typed, control keys
// as their DOS bytes, and cursor and function keys as extended keys with their scan codes.
// Plain code with no terminal in it, so tests feed it byte sequences directly.

#include <cstdint>
#include <string>
#include <vector>

#include "console/key_event.hpp"

class KeyDecoder {
 public:
  // How long the rest of an escape sequence may take to arrive, in milliseconds.
  static constexpr int SequenceWaitMs = 100;

  // Utf8 decodes non-ASCII characters to their code page 437 bytes; otherwise they are ignored.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // Takes one byte; every key it completes is appended to keys.
  void Feed(std::uint8_t byte, std::vector<KeyEvent>& keys);
  // The terminal stayed quiet for SequenceWaitMs: a lone Esc is the Esc key, and an
  // unfinished sequence, string or character is dropped.
  void Timeout(std::vector<KeyEvent>& keys);
  // Whether bytes are held waiting for the rest of a sequence.
  bool Waiting() const { return state_ != State::Ground; }

 private:
  enum class State { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8, Swallow, String, StringEscape };

  void FeedGround(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void FeedEscape(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void FeedCsi(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void FeedSs3(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void FeedUtf8(std::uint8_t byte, std::vector<KeyEvent>& keys);
  void FeedString(std::uint8_t byte);
  bool StartUtf8(std::uint8_t byte);
  void OpenC1(char32_t control);
  void FinishCsi(std::uint8_t final, std::vector<KeyEvent>& keys);

  bool utf8_;
  State state_ = State::Ground;
  std::string parameters_;
  char32_t codePoint_ = 0;
  int continuationBytesLeft_ = 0;
  char32_t smallestCodePoint_ = 0;
  std::uint8_t stringLead_ = 0;  // the lead byte of the UTF-8 character a string is inside
};
