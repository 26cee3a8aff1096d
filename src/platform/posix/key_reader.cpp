#include "platform/posix/key_reader.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "platform/posix/signals.hpp"

std::optional<KeyEvent> KeyReader::Next(const std::function<void()>& service) {
  for (;;) {
    service();
    if (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (ended_) return std::nullopt;
    std::array<pollfd, 2> watched = {pollfd{STDIN_FILENO, POLLIN, 0},
                                     pollfd{posix_signals::WakeFd(), POLLIN, 0}};
    const int timeout = input_.Waiting() ? input_.WaitMs() : -1;
    const int ready = poll(watched.data(), watched.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (ready == 0) {
      std::vector<KeyEvent> keys;
      input_.Timeout(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
      continue;
    }
    if ((watched[1].revents & POLLIN) != 0) posix_signals::DrainWake();
    // A closed pipe or terminal reads as the end, after whatever it still holds.
    if ((watched[0].revents & (POLLIN | POLLHUP)) != 0) {
      Read();
    } else if ((watched[0].revents & (POLLERR | POLLNVAL)) != 0) {
      ended_ = true;
    }
  }
}

void KeyReader::Read() {
  std::array<std::uint8_t, 256> bytes{};
  const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
  std::vector<KeyEvent> keys;
  if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
    // Every key of a file is played: an Esc or a sequence at its very end still counts.
    ended_ = true;
    input_.Timeout(keys);
  }
  for (ssize_t i = 0; i < count; ++i) input_.Feed(bytes[static_cast<std::size_t>(i)], keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

bool KeyReader::Arrived(const std::function<void()>& service) {
  service();
  if (keys_.empty() && !ended_) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    // A closed input reads as its end here, which is no key.
    if (poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP)) != 0) Read();
  }
  const bool arrived = !keys_.empty() || input_.Waiting();
  keys_.clear();
  return arrived;
}

bool KeyReader::HungUp() {
  pollfd in{STDIN_FILENO, 0, 0};
  return poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
