#pragma once
// Signals for the POSIX devices (the real terminal and plain text). The handlers only note what
// arrived and wake the waiting read through a pipe; the device acts on them from ordinary code.

#include <termios.h>

namespace posix_signals {

// Installs the handlers and remembers the terminal's settings for a crash. Call once,
// before the terminal is put into the game's mode, so that a crash at any point gives it back.
void Install(const termios& original, const char* restoreSequence);
// Read end of the wake-up pipe: readable whenever a signal has arrived.
int WakeFd();
void DrainWake();

// Whether a signal that ends the game has arrived and waits to be taken.
bool EndingPending();
// Each returns what arrived since the last call and clears it.
int TakeEndingSignal();  // a signal that ends the game (SIGINT, SIGTERM, SIGHUP, ...), or 0
bool TakeStop();         // Ctrl-Z
bool TakeContinue();     // resumed after a stop
bool TakeResize();

// What the program says as it ends (its closing words): DieBy says them before the signal takes
// its course, which runs no std::atexit function.
void SayBeforeDying(void (*words)());

// Ends the process by the signal's default action, after the terminal has been restored.
[[noreturn]] void DieBy(int signal);
// Suspends the process as Ctrl-Z would; returns when it is continued.
void SuspendSelf();

}  // namespace posix_signals
