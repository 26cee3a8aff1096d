#include "platform/text/key_reader.hpp"

std::optional<KeyEvent> KeyReader::Next(const std::function<void()>& service) {
  for (;;) {
    service();
    if (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (ended_) return std::nullopt;
    Wait(input_.Waiting() ? KeyDecoder::SequenceWaitMs : -1);
  }
}

void KeyReader::Wait(int milliseconds) {
  std::vector<std::uint8_t> bytes;
  std::vector<KeyEvent> keys;
  const InputSource::Came came = source_.Wait(milliseconds, bytes, keys);
  // A look that finds nothing decides nothing; a wait that runs out decides what is held.
  if (came == InputSource::Came::Quiet && milliseconds != 0) input_.Timeout(keys);
  for (const auto byte : bytes) input_.Feed(byte, keys);
  if (came == InputSource::Came::End) {
    // Every key of a file is played: an Esc or a sequence at its very end still counts.
    input_.Timeout(keys);
    ended_ = true;
  }
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

bool KeyReader::Arrived(const std::function<void()>& service) {
  service();
  if (keys_.empty() && !ended_) Wait(0);
  const bool arrived = !keys_.empty() || input_.Waiting();
  keys_.clear();
  return arrived;
}
