#pragma once
// The console's control events and crashes, for the Windows devices. Ctrl-C, Ctrl-Break,
// closing the window, logging off and shutting down reach the handler SetConsoleCtrlHandler
// installs, on a thread of the system's: it notes the event and wakes the game's thread (which
// waits for a key, a delay or the next read of a file), and that thread puts the console back
// and ends the run. A game thread that does not answer within a moment (stuck in a write the
// console holds back) is not waited for: the handler puts the console back itself and ends the
// process. A crash (an unhandled exception: an access violation, a division by zero, ...) and
// abort (std::terminate) put the console back before they take their course.

#include <cstdint>

namespace windows_control {

// The status a run ends with when a control event ends it, as Windows' own handler gives it
// (STATUS_CONTROL_C_EXIT).
inline constexpr std::uint32_t EndedByControlEvent = 0xC000013A;

// What puts the console back as it was found; safe to call from any thread, more than once
// (the first call does the work; later ones, and those made meanwhile, wait for it or return).
using RestoreFunction = void (*)();

// Installs the handler, the crash filter and the abort handler, once. `restore` may be null
// (a device that changes nothing of the console).
void Install(RestoreFunction restore);

// Where the game's thread waits for keys from the console, the handler also wakes it there
// (a record written into the console's input). Zero: none.
void WakeConsoleInput(void* input);

// An event (a Win32 HANDLE) that the handler sets; the game's thread waits on it in its delays
// and its reads of piped input.
void* WakeEvent();

// The control event waiting to end the run, or -1; taken once.
int TakeEnding();

// What the program says as it ends (its closing words): EndByControlEvent says them once the
// console is back, since ExitProcess runs no std::atexit function.
void SayBeforeEnding(void (*words)());

// Puts the console back (through the registered function) and ends the process with
// EndedByControlEvent. Called by the game's thread when TakeEnding gave an event.
[[noreturn]] void EndByControlEvent();

// The record the handler writes to wake a console read: a menu event of its own, which the
// devices skip.
inline constexpr std::uint32_t WakeCommand = 0x43524953;

// For tests: runs the handler as the system would, on a thread of its own, with the event.
void RaiseForTest(std::uint32_t event);

}  // namespace windows_control
