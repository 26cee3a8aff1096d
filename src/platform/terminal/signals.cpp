/*
 * Turns signals into flags that ordinary code takes when it is ready, and gives the terminal back
 * on a crash. OnSignal sets a flag and writes a byte to a pipe, so a wait on WakeFd ends; the Take
 * functions read and clear the flags. Install copies the settings and the restore sequence to
 * static storage before it sets the handlers that use them. DieBy and SuspendSelf bring back the
 * default action, so the process ends or stops by the signal itself.
 */
#include "platform/terminal/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/standard_error.hpp"

namespace terminal_signals {
namespace {

std::array<int, 2> wakePipe = {-1, -1};
volatile std::sig_atomic_t endingSignal = 0;
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;

termios crashTermios{};
std::array<char, 128> crashRestore{};
std::size_t crashRestoreLength = 0;

void Wake() {
  const char byte = 1;
  const ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe is awake already
  (void)ignored;
}

void OnSignal(int signal) {
  // The write in Wake may change errno, which the interrupted code may be about to read.
  const int savedErrno = errno;
  switch (signal) {
    case SIGTSTP:
      stopRequested = 1;
      break;
    case SIGCONT:
      continued = 1;
      break;
    case SIGWINCH:
      resized = 1;
      break;
    default:
      // The first ending signal is kept until taken: SIGTERM after SIGINT leaves SIGINT.
      if (endingSignal == 0) endingSignal = signal;
      break;
  }
  Wake();
  errno = savedErrno;
}

// A crash still gives the terminal back, with async-signal-safe calls only.
void OnCrash(int signal) {
  standard_error::Restore();
  const ssize_t ignored = write(STDOUT_FILENO, crashRestore.data(), crashRestoreLength);
  (void)ignored;
  tcsetattr(STDIN_FILENO, TCSANOW, &crashTermios);
  std::signal(signal, SIG_DFL);
  // The signal is blocked while its handler runs, so this one acts on return, by default action.
  raise(signal);
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // no SA_RESTART: a blocked read wakes
  sigaction(signal, &action, nullptr);
}

bool Take(volatile std::sig_atomic_t& flag) {
  const bool set = flag != 0;
  flag = 0;
  return set;
}

}  // namespace

void Install(const termios& original, const char* restoreSequence) {
  crashTermios = original;
  crashRestoreLength = std::min(std::strlen(restoreSequence), crashRestore.size());
  std::memcpy(crashRestore.data(), restoreSequence, crashRestoreLength);
  if (wakePipe[0] < 0 && pipe(wakePipe.data()) == 0) {
    for (const int fd : wakePipe) {
      // Without O_NONBLOCK a full pipe would hold up the handler, and DrainWake would wait once
      // the pipe was empty.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
    Handle(signal, OnSignal, 0);
  }
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    Handle(signal, OnCrash, static_cast<int>(SA_RESETHAND));
  }
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write instead of ending the game
}

int WakeFd() {
  return wakePipe[0];
}

void DrainWake() {
  std::array<char, 64> buffer{};
  while (read(wakePipe[0], buffer.data(), buffer.size()) > 0) {
  }
}

int TakeEndingSignal() {
  const int signal = endingSignal;
  endingSignal = 0;
  return signal;
}

bool TakeStop() {
  return Take(stopRequested);
}
bool TakeContinue() {
  return Take(continued);
}
bool TakeResize() {
  return Take(resized);
}

void DieBy(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // Reached only if the signal did not end the process; SIGTERM, 15, then gives status 143, as a
  // shell reports it.
  _exit(128 + signal);
}

void SuspendSelf() {
  std::signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until continued
  Handle(SIGTSTP, OnSignal, 0);
}

}  // namespace terminal_signals
