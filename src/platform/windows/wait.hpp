#pragma once
// How the Windows devices wait out their delays: to an absolute deadline on the monotonic
// clock, woken early by the control-event handler, with Windows' timer at its finest while the
// game runs so that a 30 ms delay is not rounded up to the next 15.6 ms tick.

#include <chrono>

// Asks for the 1 ms timer resolution (timeBeginPeriod); EndFineTimer gives it back.
void UseFineTimer();
void EndFineTimer();

// Waits until the deadline, at most 100 ms, or until the event (a Win32 HANDLE) is set. The
// caller looks at its control events and waits again until the deadline has passed.
void WaitTowards(std::chrono::steady_clock::time_point deadline, void* event);
