#include "platform/posix/standard_input.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/posix/signals.hpp"

InputSource::Came StandardInput::Wait(int milliseconds, std::vector<std::uint8_t>& bytes,
                                      std::vector<KeyEvent>& /*keys*/) {
  std::array<pollfd, 2> watched = {pollfd{STDIN_FILENO, POLLIN, 0},
                                   pollfd{posix_signals::WakeFd(), POLLIN, 0}};
  const int ready = poll(watched.data(), watched.size(), milliseconds);
  if (ready < 0) return errno == EINTR ? Came::Input : Came::End;
  if (ready == 0) return Came::Quiet;
  if ((watched[1].revents & POLLIN) != 0) posix_signals::DrainWake();
  // A closed pipe or terminal reads as the end, after whatever it still holds.
  if ((watched[0].revents & (POLLIN | POLLHUP)) != 0) {
    std::array<std::uint8_t, 256> chunk{};
    const ssize_t count = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) return Came::End;
    if (count > 0) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
  } else if ((watched[0].revents & (POLLERR | POLLNVAL)) != 0) {
    return Came::End;
  }
  return Came::Input;
}

bool StandardInput::HungUp() {
  pollfd in{STDIN_FILENO, 0, 0};
  return poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
