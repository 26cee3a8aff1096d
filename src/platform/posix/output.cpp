#include "platform/posix/output.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/signals.hpp"

OutputResult WriteToOutput(std::string_view bytes) {
  // How long a write that the output refuses for now waits before it looks at the signals.
  constexpr int kOutputWaitMs = 50;
  while (!bytes.empty()) {
    if (posix_signals::EndingPending()) return OutputResult::Stopped;
    const ssize_t count = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, kOutputWaitMs);
    } else if (count == 0 || errno != EINTR) {
      // EPIPE, EIO, a full disk, a closed descriptor: no later write will do better.
      return OutputResult::Gone;
    }
  }
  return OutputResult::Written;
}
