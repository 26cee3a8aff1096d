/*
 * Passes bytes to the decoder, first folding each line ending of a key file into one carriage
 * return.
 */
#include "platform/text/key_input.hpp"

namespace {
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
}  // namespace

void KeyInput::Feed(std::uint8_t byte, std::vector<KeyEvent>& keys) {
  if (fromKeyFile_) {
    const bool endsLine = byte == kLineFeed;
    const bool secondHalf = endsLine && afterCarriageReturn_;
    // Updated after secondHalf reads it but before the return, so 13 10 10 gives two Enters.
    afterCarriageReturn_ = byte == kCarriageReturn;
    if (secondHalf) return;  // the carriage return before it was the Enter
    if (endsLine) byte = kCarriageReturn;
  }
  decoder_.Feed(byte, keys);
}
