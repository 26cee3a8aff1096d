// Two symbols that g++ 12's static libstdc++ asks of the C library and that Debian 11's C library
// (glibc 2.31) does not have. Linked only into the Linux download, which is built against that
// C library (cmake/debian-11.cmake), so that it runs on Debian 11 and every later release.

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

extern "C" {

// glibc 2.32 and later set this while a process has one thread, and libstdc++ then skips its
// atomic operations. Left at zero, they always run, which is right whatever the threads.
// The name is glibc's, reserved and not of this code's style.
char __libc_single_threaded = 0;  // NOLINT

// glibc 2.36's random numbers for std::random_device; the kernel's getrandom (glibc 2.25) gives
// the same. Like glibc's, it cannot fail: it ends the program where the kernel gives none (glibc
// reads /dev/urandom instead on kernels before 3.17, which have no getrandom and run no Debian 11).
std::uint32_t arc4random() {  // NOLINT(readability-identifier-naming): glibc's name
  std::uint32_t value = 0;
  ssize_t got = 0;
  do {
    got = getrandom(&value, sizeof value, 0);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof value)) std::abort();
  return value;
}
}
