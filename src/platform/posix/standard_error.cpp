#include "platform/posix/standard_error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace standard_error {
namespace {
int real = -1;  // the real standard error, once set aside
volatile std::sig_atomic_t silenced = 0;
}  // namespace

void Silence() {
  if (silenced != 0) return;
  if (real < 0) real = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (real < 0 || null < 0) {
    if (null >= 0) close(null);
    return;
  }
  std::fflush(stderr);
  dup2(null, STDERR_FILENO);
  close(null);
  silenced = 1;
#if defined(__SANITIZE_ADDRESS__)
  // A sanitizer's report is the developer's, not a library's noise.
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(real)));
#endif
}

void Restore() {
  if (silenced == 0) return;
  dup2(real, STDERR_FILENO);
  silenced = 0;
}

}  // namespace standard_error
