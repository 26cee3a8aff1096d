#include "platform/posix/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/posix/standard_error.hpp"

namespace posix_signals {
namespace {

void (*lastWords)() = nullptr;  // said by DieBy, from ordinary code

// How the game meets each signal.
enum class Course {
  Ends,       // noted, and the game ends from ordinary code with the signal's own status
  Crashes,    // the terminal restored at once, in the handler, then the signal's default
  Stops,      // Ctrl-Z: the terminal restored, the game stopped, redrawn when it goes on
  Continues,  // resumed after a stop that was not ours: the game's modes set again
  Resizes,    // redrawn at the new size
  Ignored,    // a file-size limit fails the write instead of ending the game
};

struct SignalRule {
  int Signal;
  Course How;
};

// Every signal whose default action ends the process, and those the terminal takes for itself.
// The real-time signals, SIGRTMIN to SIGRTMAX (numbered at run time), end the game as well.
// Signals whose default is to do nothing (SIGCHLD, SIGURG) keep it.
constexpr std::array SignalTable = {
    SignalRule{SIGHUP, Course::Ends},   // the terminal closed
    SignalRule{SIGINT, Course::Ends},   // Ctrl-C
    SignalRule{SIGQUIT, Course::Ends},  // Ctrl-backslash
    SignalRule{SIGTERM, Course::Ends},
    SignalRule{SIGUSR1, Course::Ends},
    SignalRule{SIGUSR2, Course::Ends},
    SignalRule{SIGPIPE, Course::Ends},  // from another process only: see OnEndingSignal
    SignalRule{SIGALRM, Course::Ends},
    SignalRule{SIGVTALRM, Course::Ends},
    SignalRule{SIGPROF, Course::Ends},
    SignalRule{SIGXCPU, Course::Ends},  // a CPU-time limit
#ifdef SIGIO
    SignalRule{SIGIO, Course::Ends},
#endif
#ifdef SIGPWR
    SignalRule{SIGPWR, Course::Ends},
#endif
#ifdef SIGSTKFLT
    SignalRule{SIGSTKFLT, Course::Ends},
#endif
    SignalRule{SIGSEGV, Course::Crashes},
    SignalRule{SIGBUS, Course::Crashes},
    SignalRule{SIGFPE, Course::Crashes},
    SignalRule{SIGILL, Course::Crashes},
    SignalRule{SIGABRT, Course::Crashes},
    SignalRule{SIGTRAP, Course::Crashes},
    SignalRule{SIGSYS, Course::Crashes},
    SignalRule{SIGTSTP, Course::Stops},
    SignalRule{SIGCONT, Course::Continues},
    SignalRule{SIGWINCH, Course::Resizes},
    SignalRule{SIGXFSZ, Course::Ignored},
};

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
      if (endingSignal == 0) endingSignal = signal;
      break;
  }
  Wake();
  errno = savedErrno;
}

void OnEndingSignal(int signal, siginfo_t* info, void* /*context*/) {
  // A write of our own to a pipe or socket whose reader has gone (a sound server's, in the
  // writing thread) raises SIGPIPE as if we had sent it ourselves; that write fails with EPIPE,
  // which its caller handles. Only a SIGPIPE sent by another process ends the game.
  if (signal == SIGPIPE && info != nullptr && info->si_code == SI_USER &&
      info->si_pid == getpid()) {
    return;
  }
  OnSignal(signal);
}

// A crash still gives the terminal back, with async-signal-safe calls only.
void OnCrash(int signal) {
  standard_error::Restore();
  const ssize_t ignored = write(STDOUT_FILENO, crashRestore.data(), crashRestoreLength);
  (void)ignored;
  tcsetattr(STDIN_FILENO, TCSANOW, &crashTermios);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // no SA_RESTART: a blocked read wakes
  sigaction(signal, &action, nullptr);
}

void HandleEnding(int signal) {
  struct sigaction action {};
  action.sa_sigaction = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a blocked read or write wakes
  sigaction(signal, &action, nullptr);
}

void Follow(const SignalRule& rule) {
  switch (rule.How) {
    case Course::Ends:
      HandleEnding(rule.Signal);
      break;
    case Course::Crashes:
      Handle(rule.Signal, OnCrash, static_cast<int>(SA_RESETHAND));
      break;
    case Course::Stops:
    case Course::Continues:
    case Course::Resizes:
      Handle(rule.Signal, OnSignal, 0);
      break;
    case Course::Ignored:
      std::signal(rule.Signal, SIG_IGN);
      break;
  }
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
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (const SignalRule& rule : SignalTable) Follow(rule);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) HandleEnding(signal);
}

int WakeFd() {
  return wakePipe[0];
}

void DrainWake() {
  std::array<char, 64> buffer{};
  while (read(wakePipe[0], buffer.data(), buffer.size()) > 0) {
  }
}

bool EndingPending() {
  return endingSignal != 0;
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

void SayBeforeDying(void (*words)()) {
  lastWords = words;
}

void DieBy(int signal) {
  if (lastWords != nullptr) lastWords();
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void SuspendSelf() {
  std::signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until continued
  Handle(SIGTSTP, OnSignal, 0);
}

}  // namespace posix_signals
